// TFormFTP: the file server's window. A read-only log, the tray icon, and
// the file service it starts when it is first shown. Where the desktop has no
// tray the window stays shown (closing it ends the program).
#pragma once

#include "FileService.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdint>
#include <string>

class QPlainTextEdit;
class QTimer;

class TFormFTP : public QWidget {
    Q_OBJECT

public:
    TFormFTP(const std::string& iniFile, std::uint16_t port,
             bool withTray = QSystemTrayIcon::isSystemTrayAvailable(), QWidget* parent = nullptr);
    ~TFormFTP() override;

    // True when the program lives in the tray and hides its window.
    bool inTray() const { return FInTray; }
    FileService& service() { return FService; }

    QPlainTextEdit* Memo1;
    QTimer* Timer1;
    QSystemTrayIcon* TrayIcon;

    // Adds a log line; called in the user-interface thread only.
    void AddLog(const QString& line);

public slots:
    void Timer1Timer();
    void WMTrayNotify(QSystemTrayIcon::ActivationReason reason);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Memo1DblClick();

    FileService FService;
    std::uint16_t FPort;
    bool FInTrayMessage = false;
    bool FInTray;
    bool FServiceStarted = false;
};
