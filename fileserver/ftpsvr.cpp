/*
 * Shows a small log window and runs the file service from it. The constructor connects onLog; the
 * first show event then loads the configuration and starts the server, and with a tray a timer
 * hides the window a second later. Log lines cross from the connections' threads to the window's
 * thread as queued calls. Closing the window ends the program.
 */
#include "ftpsvr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxLogLines = 100;

}  // namespace

// In the tray the window has no taskbar button; without a tray it needs one.
TFormFTP::TFormFTP(const std::string& iniFile, std::uint16_t port, bool withTray, QWidget* parent)
    : QWidget(parent, (withTray ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      Memo1(new QPlainTextEdit(this)),
      Timer1(new QTimer(this)),
      TrayIcon(new QSystemTrayIcon(this)),
      FService(iniFile),
      FPort(port),
      FInTray(withTray)
{
    setObjectName("FormFTP");
    setWindowTitle(QStringLiteral("文件服务器"));
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(312, 213);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events over the text go to the viewport, so a filter on Memo1 itself would miss the
    // double click.
    Memo1->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);

    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormFTP::Timer1Timer);

    // Log lines come from the connections' threads and are shown here in
    // the order they were handed over.
    FService.onLog = [this](const std::string& line) {
        // line is copied into text because the queued call runs after the caller has returned.
        QMetaObject::invokeMethod(this, [this, text = QString::fromStdString(line)] { AddLog(text); },
                                  Qt::QueuedConnection);
    };
    FormCreate();
}

TFormFTP::~TFormFTP()
{
    FService.stop();  // no handler may post to this window any more
}

void TFormFTP::FormCreate()
{
    TrayIcon->setIcon(QApplication::windowIcon());
    TrayIcon->setToolTip(QStringLiteral("文件服务"));
    connect(TrayIcon, &QSystemTrayIcon::activated, this, &TFormFTP::WMTrayNotify);
    if (FInTray)
        TrayIcon->show();
}

void TFormFTP::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also come when the window returns from the tray. The flag stays set after a
    // failed start, so there is no second try.
    if (!FServiceStarted) {
        FServiceStarted = true;
        FormShow();
    }
}

// Start of service: once per run of the program.
void TFormFTP::FormShow()
{
    FInTrayMessage = false;
    FService.loadConfig();
    try {
        FService.start(FPort);
    } catch (const ftp::Error& error) {
        // Queued so that the show event ends before the message box runs its own event loop. The
        // timer is not started, so the window stays visible.
        QMetaObject::invokeMethod(
            this,
            [this, text = QString::fromStdString(error.what())] {
                QMessageBox::critical(this, QApplication::applicationDisplayName(), text);
            },
            Qt::QueuedConnection);
        return;
    }
    if (FInTray)
        Timer1->start();
}

void TFormFTP::Timer1Timer()
{
    Timer1->stop();
    hide();
}

void TFormFTP::WMTrayNotify(QSystemTrayIcon::ActivationReason reason)
{
    if (FInTrayMessage)
        return;
    FInTrayMessage = true;
    if (reason == QSystemTrayIcon::DoubleClick) {
        show();
        raise();
        activateWindow();
    }
    FInTrayMessage = false;
}

void TFormFTP::AddLog(const QString& line)
{
    // An empty document already counts one block, so up to 101 lines are shown; the next one
    // clears them and stands alone.
    if (Memo1->document()->blockCount() > kMaxLogLines)
        Memo1->clear();
    Memo1->appendPlainText(line);
    // The cursor at the start of the newest line: the log shows the lines
    // from their start, also when the window is shown again.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->moveCursor(QTextCursor::StartOfBlock);
}

bool TFormFTP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Memo1DblClick();
        // Consumed, or the editor would also select the word under the pointer.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormFTP::Memo1DblClick()
{
    // Without a tray icon, a hidden window could not be brought back.
    if (FInTray)
        hide();
}

void TFormFTP::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    // Qt does not count a Qt::Tool window when it quits after the last window closes, so the tray
    // mode needs this call.
    QApplication::quit();
}

void TFormFTP::FormClose()
{
    TrayIcon->hide();
}
