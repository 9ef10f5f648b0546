// The file service of Brumlow: the configuration read from Kestovan.ini,
// the login, the rule that maps FTP names onto local folders, and the
// handlers of the FTP server. The window (TFormFTP) and the headless mode
// both run it; it knows nothing of either and hands its log lines to onLog.
#pragma once

#include "ftp/ftp.h"

namespace ui {
class IniFile;
}

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where a name received over FTP lands.
struct PathMapping {
    std::string folder;    // local folder, ending in "/" (with the XY subfolder)
    std::string rest;      // the rest of the name as received, "\" kept
    std::string base;      // the folder the file must stay inside
    std::string relative;  // the path below base; empty when refused
    bool refused() const { return relative.empty(); }
    // folder + rest with "/" for "\": the path the log shows.
    std::string localPath() const;
};

class FileService {
public:
    static constexpr const char* kIniName = "Kestovan.ini";

    // iniFile: the configuration file (Kestovan.ini); relative folders lie
    // below its folder.
    explicit FileService(std::string iniFile);

    // Reads the configuration once; the values stay fixed while the server
    // runs.
    void loadConfig();
    // Listens on port (0: any free port); throws ftp::Error when it cannot,
    // in Chinese for a port that needs privileges.
    void start(std::uint16_t port);
    void stop() { IdFTPServer1.setActive(false); }
    std::uint16_t port() const { return IdFTPServer1.boundPort(); }

    PathMapping mapName(const std::string& fileName) const;

    // Called from the connections' threads, one line at a time. A line holds
    // no control character: those of names are escaped. Every line begins
    // with the time.
    std::function<void(const std::string& line)> onLog;

    const std::string& fileTypeText() const { return FFileTypeText; }
    const std::string& rootDir() const { return FRootDir; }
    const std::vector<std::string>& typeNames() const { return FTypeNames; }
    const std::vector<std::string>& typeDirs() const { return FTypeDirs; }

    bool IdFTPServer1UserLogin(ftp::Session& session, const std::string& userName, const std::string& password);
    std::unique_ptr<ftp::Stream> IdFTPServer1StoreFile(ftp::Session& session, const std::string& fileName,
                                                       bool append);
    std::unique_ptr<ftp::Stream> IdFTPServer1RetrieveFile(ftp::Session& session, const std::string& fileName);
    void IdFTPServer1Connect(ftp::Session& session);
    void IdFTPServer1Disconnect(ftp::Session& session);

private:
    std::optional<std::string> folderValue(const ui::IniFile& ini, const std::string& key) const;
    std::string localFolder(const std::string& value) const;
    void log(const std::string& text) const;  // the line begins with the time

    std::string FIniFile;
    std::string FBaseDir;  // the folder of FIniFile
    std::string FFileTypeText;
    std::string FRootDir;
    bool FDefaultRoot = true;  // QT missing: the folder files/ beside the executable
    std::vector<std::string> FTypeNames;
    std::vector<std::string> FTypeDirs;
    std::string FUser;
    std::string FPassword;
    ftp::Server IdFTPServer1;
};
