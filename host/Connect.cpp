/*
 * Settles on one connection string, or on a message that says how to supply it. connectPlaces
 * builds the two fallback paths, and findConnection tries them in turn after the given text and
 * file. A result carries either text or a problem, never both.
 */
#include "Connect.h"

#include "data/connectsource.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace host {

ConnectPlaces connectPlaces(const QString& systemDir)
{
    ConnectPlaces places;
    places.user = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("connection");
    if (!systemDir.isEmpty())
        places.system = QDir(systemDir).filePath("connection");
    return places;
}

FoundConnection findConnection(const std::optional<std::string>& given, const std::optional<std::string>& file,
                               const ConnectPlaces& places)
{
    FoundConnection found;
    try {
        found.text = data::programConnection(given, file);
        for (const QString& place : {places.user, places.system}) {
            if (!found.text && !place.isEmpty() && QFileInfo::exists(place))
                found.text = data::readConnectFile(QFile::encodeName(place).toStdString());
        }
    } catch (const data::Error& e) {
        // A file that exists but fails to read ends the search here; the system's file does not
        // stand in for a broken user file.
        found.problem = QString::fromUtf8(e.what());
        return found;
    }
    if (!found.text) {
        found.problem = QStringLiteral("没有配置数据库连接。请把连接字符串写入文件 %1，并执行 chmod 600 %1")
                            .arg(places.user);
        if (!places.system.isEmpty())
            found.problem += QStringLiteral("；或由管理员为本机的所有用户写入 %1").arg(places.system);
        found.problem += QStringLiteral("。");
    }
    return found;
}

}  // namespace host
