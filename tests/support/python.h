// The Python interpreter that reads exported workbooks back with openpyxl.
#pragma once

#include <QFile>
#include <QString>

namespace python {

// Debian's openpyxl belongs to the system interpreter, which another
// python3 earlier on the PATH may hide.
inline QString interpreter()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFile::exists(system) ? system : QStringLiteral("python3");
}

}  // namespace python
