// A small INI file for layout files: sections and keys without regard to
// letter case, values trimmed, UTF-8. Internal to the grid library.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace grid {

class IniFile {
public:
    // False when the file does not exist; throws std::runtime_error when it
    // cannot be read.
    bool read(const QString& path);
    void parse(const QByteArray& bytes);
    // Replaces the file as a whole, or leaves it untouched and throws.
    void write(const QString& path) const;
    QByteArray toBytes() const;

    QStringList sections() const;
    bool hasSection(const QString& section) const;
    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;
    int intValue(const QString& section, const QString& key, int fallback) const;
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* find(const QString& name) const;

    std::vector<Section> sections_;
};

}  // namespace grid
