/*
 * Runs message boxes, modal forms and save dialogs through one path of recording and answering. A
 * request becomes a Prompt, record() stores it and emits prompted(), the reply comes from a Qt
 * window in Live mode or from the front of a script queue in Scripted mode, and answer() writes it
 * back into the record. The same object resolves the program's folders, remembers the last save
 * folder and lists the forms with their handles. GuiApplication wraps the event loop: its notify()
 * hands exceptions to showException(), which ends in a message box too.
 */
#include "ui/Application.h"

#include "ui/Form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// Ties a button's UTF-8 text to the result it stands for: liveMessageBox() makes a push button
// from text and role and returns the result when that button was clicked. The & marks the Alt
// shortcut letter.
struct ButtonDef {
    ModalResult result;
    const char* text;
    QMessageBox::ButtonRole role;
};

// The buttons of each kind of box, in the order they show, with the texts of
// the system's own boxes.
std::vector<ButtonDef> buttonsOf(MsgButtons buttons)
{
    // The roles decide what Escape does: no set below holds more than one RejectRole button, and
    // QMessageBox takes that one, or else the single NoRole button, as its escape button. This
    // agrees with escapeAnswer().
    const ButtonDef ok{ModalResult::Ok, "确定", QMessageBox::AcceptRole};
    const ButtonDef cancel{ModalResult::Cancel, "取消", QMessageBox::RejectRole};
    const ButtonDef yes{ModalResult::Yes, "是(&Y)", QMessageBox::YesRole};
    const ButtonDef no{ModalResult::No, "否(&N)", QMessageBox::NoRole};
    const ButtonDef abort{ModalResult::Abort, "中止(&A)", QMessageBox::RejectRole};
    const ButtonDef retry{ModalResult::Retry, "重试(&R)", QMessageBox::AcceptRole};
    const ButtonDef ignore{ModalResult::Ignore, "忽略(&I)", QMessageBox::AcceptRole};
    switch (buttons) {
    case MsgButtons::Ok: return {ok};
    case MsgButtons::OkCancel: return {ok, cancel};
    case MsgButtons::YesNo: return {yes, no};
    case MsgButtons::YesNoCancel: return {yes, no, cancel};
    case MsgButtons::RetryCancel: return {retry, cancel};
    case MsgButtons::AbortRetryIgnore: return {abort, retry, ignore};
    }
    // Reached only by a value outside the enumeration. The list must never be empty, because
    // liveMessageBox() makes its first entry the default button.
    return {ok};
}

// The answer of a clerk who closes the box instead of choosing.
ModalResult escapeAnswer(MsgButtons buttons)
{
    // The sets left to the default, OkCancel, YesNoCancel and RetryCancel, all have a Cancel
    // button; a new set without one needs its own case.
    switch (buttons) {
    case MsgButtons::Ok: return ModalResult::Ok;
    case MsgButtons::YesNo: return ModalResult::No;
    case MsgButtons::AbortRetryIgnore: return ModalResult::Abort;
    default: return ModalResult::Cancel;
    }
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// "xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*" -> "xlsx(*.xlsx) (*.xlsx);;全部(*.*) (*.*)"
QString qtFilter(const QString& filter)
{
    // Parts are read in pairs of text and pattern; a last part without a partner is dropped, and
    // an empty filter gives an empty result. Qt separates patterns by spaces, so "*.xls;*.csv"
    // becomes "*.xls *.csv".
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(u';', u' ') + ")";
    return out.join(";;");
}

// A prompt of a kind with its text and caption.
Prompt prompt(Prompt::Kind kind, const QString& text, const QString& caption)
{
    Prompt p;
    p.kind = kind;
    p.text = text;
    p.caption = caption;
    return p;
}

// The next scripted answer of a kind; none when the script holds no more.
template <class T>
std::optional<T> takeNext(std::deque<T>& script)
{
    // No value is not the same as an empty one: an empty file name in the script is taken and
    // means cancel, while an empty queue leaves the default to the caller.
    if (script.empty())
        return std::nullopt;
    T next = std::move(script.front());
    script.pop_front();
    return next;
}

}  // namespace

Application::Application(Mode mode, QObject* parent)
    : QObject(parent)
    , mode_(mode)
{
}

Application::~Application() = default;

MainForm* Application::mainForm() const
{
    // The cast holds because setMainForm() accepts nothing but a MainForm. The QPointer turns null
    // when the form is destroyed, so callers must expect nullptr.
    return static_cast<MainForm*>(mainForm_.data());
}

void Application::setMainForm(MainForm* form)
{
    mainForm_ = form;
}

QString Application::title() const
{
    return title_.isEmpty() ? QCoreApplication::applicationName() : title_;
}

QString Application::appDir() const
{
    return appDir_.isEmpty() ? QCoreApplication::applicationDirPath() : appDir_;
}

QString Application::appPath(const QString& relative) const
{
    return QDir(appDir()).filePath(relative);
}

QString Application::libraryDir() const
{
    return libraryDir_.isEmpty() ? appDir() : libraryDir_;
}

QString Application::settingsDir() const
{
    const QString app = appDir();
    // Checked again at each call, so the result can change during a run if the folder's
    // permissions do.
    if (QFileInfo(app).isWritable())
        return app;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString Application::settingsPath(const QString& relative) const
{
    return QDir(settingsDir()).filePath(relative);
}

QString Application::savedPath(const QString& relative) const
{
    const QString own = settingsPath(relative);
    // With a writable application folder both paths are the same file. Otherwise the shipped file
    // is used until a copy exists in the user's folder.
    return QFileInfo::exists(own) ? own : appPath(relative);
}

size_t Application::record(Prompt prompt)
{
    // Stored before the window opens, so that a prompt raised from inside it comes later in the
    // record. Callers keep an index because a reference would not survive the growth of the
    // vector.
    prompts_.push_back(std::move(prompt));
    emit prompted(prompts_.back());
    return prompts_.size() - 1;
}

// A prompt's answer is known only after it closed; nested prompts may have
// been recorded meanwhile, and a script may have cleared the record.
void Application::answer(size_t index, ModalResult answer, const QString& fileName)
{
    if (index < prompts_.size()) {
        prompts_[index].answer = answer;
        prompts_[index].fileName = fileName;
    }
}

ModalResult Application::messageBox(const QString& text, const QString& caption, MsgIcon icon,
                                    MsgButtons buttons, const QString& detail)
{
    Prompt p = prompt(Prompt::Kind::MessageBox, text, caption);
    p.icon = icon;
    p.buttons = buttons;
    p.detail = detail;
    const size_t index = record(p);

    // Only a Scripted box takes from answers_; with the queue empty it gets the same answer as a
    // box that is closed.
    const ModalResult result
        = mode_ == Mode::Live ? liveMessageBox(p) : takeNext(answers_).value_or(escapeAnswer(buttons));
    answer(index, result);
    return result;
}

ModalResult Application::liveMessageBox(const Prompt& p) const
{
    QMessageBox box(qtIcon(p.icon), p.caption, p.text, QMessageBox::NoButton, dialogParent());
    if (!p.detail.isEmpty())
        box.setDetailedText(p.detail);
    // With custom buttons the return value of exec() does not tell which one was chosen, so each
    // button is kept with its result and compared with clickedButton() afterwards.
    std::vector<std::pair<QPushButton*, ModalResult>> buttons;
    for (const ButtonDef& def : buttonsOf(p.buttons))
        buttons.emplace_back(box.addButton(QString::fromUtf8(def.text), def.role), def.result);
    box.setDefaultButton(buttons.front().first);
    box.exec();
    for (const auto& [button, result] : buttons) {
        if (box.clickedButton() == button)
            return result;
    }
    return escapeAnswer(p.buttons);
}

QWidget* Application::dialogParent() const
{
    // A box opened from a modal form must lie over that form and not over the main form behind it.
    // Without an active window or a main form the dialog has no parent.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainForm();
}

ModalResult Application::showModal(Form& form)
{
    const size_t index = record(prompt(Prompt::Kind::Dialog, form.objectName(), form.caption()));

    std::function<void(Form&)> fill;
    // With no scripted callback left, fill is an empty function, and runModal() gets it together
    // with the scripted flag.
    if (mode_ == Mode::Scripted)
        fill = takeNext(dialogs_).value_or(nullptr);
    const ModalResult result = form.runModal(mode_ == Mode::Scripted, fill);
    answer(index, result);
    return result;
}

namespace {

// The user's own record of the folders a dialog last used: in the user's
// configuration folder, whoever else runs the program from the same place.
QString dialogSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("dialogs.ini");
}

const QString kSaveFolderKey = QStringLiteral("SaveDialog/Folder");

}  // namespace

QString Application::saveFolder() const
{
    // The remembered folder may have been deleted or be on a drive that is gone, so it is tested
    // before use; then come the documents folder and, if that is missing, the home folder.
    const QString last = QSettings(dialogSettingsFile(), QSettings::IniFormat).value(kSaveFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString Application::saveFileName(const QString& filter, const QString& proposedName,
                                  bool overwritePrompt, const QString& title)
{
    Prompt p = prompt(Prompt::Kind::SaveFile, proposedName, title);
    p.filter = filter;
    p.folder = saveFolder();
    const size_t index = record(p);

    QString chosen;
    if (mode_ == Mode::Live) {
        chosen = liveSaveFileName(p, overwritePrompt);
    } else if (std::optional<QString> scripted = takeNext(saveFiles_)) {
        chosen = *scripted;
        // The overwrite question is a message box of its own and takes the next entry of answers_.
        // A script that replaces an existing file therefore needs scriptAnswer(ModalResult::Yes)
        // as well; without it the answer is No and the save counts as cancelled.
        if (!chosen.isEmpty() && overwritePrompt && !confirmOverwrite(chosen))
            chosen.clear();
    }
    // A cancelled dialog leaves the remembered folder as it was. The temporary QSettings writes
    // its change to the file when it is destroyed at the end of the statement.
    if (!chosen.isEmpty()) {
        const QString file = dialogSettingsFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSettings(file, QSettings::IniFormat).setValue(kSaveFolderKey, QFileInfo(chosen).absolutePath());
    }
    answer(index, chosen.isEmpty() ? ModalResult::Cancel : ModalResult::Ok, chosen);
    return chosen;
}

QString Application::liveSaveFileName(const Prompt& p, bool overwritePrompt)
{
    QFileDialog dialog(dialogParent(), p.caption, p.folder, qtFilter(p.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own question is turned off so that confirmOverwrite() asks instead, which puts the
    // question into the record and lets overwritePrompt control it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(p.text);
    // Answering No to the overwrite question opens the same dialog again for another name; only
    // cancelling it leaves the loop without a file.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        if (!overwritePrompt || confirmOverwrite(chosen))
            return chosen;
    }
    return {};
}

// The question of the system's save dialog before it replaces a file.
bool Application::confirmOverwrite(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    return messageBox(QFileInfo(fileName).fileName() + " 已存在。\n要替换它吗?", "确认另存为",
                      MsgIcon::Warning, MsgButtons::YesNo)
        == ModalResult::Yes;
}

void Application::showException(const std::exception& e)
{
    // The stop is added only if the last character sorts after '.': "File not found" gets one,
    // while "Done." and "Failed (5)" stay as they are.
    QString message = QString::fromUtf8(e.what());
    // A sentence that already ends with a full stop (also a Chinese one) gets none.
    if (!message.isEmpty() && message.back() > u'.' && !QStringLiteral("。！？").contains(message.back()))
        message += u'.';
    messageBox(message, title(), MsgIcon::Error, MsgButtons::Ok);
}

void Application::showException(const QString& message, const std::exception& e)
{
    messageBox(message, title(), MsgIcon::Error, MsgButtons::Ok, QString::fromUtf8(e.what()));
}

std::intptr_t Application::addForm(Form* form)
{
    // The list holds plain pointers and owns no form. Handles count up from 1 and are not reused,
    // so an old handle cannot come to mean a newer form, and 0 is never given out.
    forms_.push_back(form);
    return ++lastHandle_;
}

void Application::removeForm(Form* form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

std::vector<Form*> Application::forms() const
{
    // Returns a copy, so forms that register or leave while a caller walks it do not disturb the
    // loop; the pointers themselves may go stale meanwhile.
    return forms_;
}

Form* Application::findForm(std::intptr_t handle) const
{
    for (Form* form : forms_) {
        if (form->handle() == handle)
            return form;
    }
    return nullptr;
}

void Application::scriptAnswer(ModalResult answer)
{
    answers_.push_back(answer);
}

void Application::scriptDialog(std::function<void(Form&)> fill)
{
    dialogs_.push_back(std::move(fill));
}

void Application::scriptSaveFile(const QString& fileName)
{
    saveFiles_.push_back(fileName);
}

int Application::pendingScript() const
{
    // Counts unused entries of the three queues together; 0 means the whole script was consumed.
    return int(answers_.size() + dialogs_.size() + saveFiles_.size());
}

GuiApplication::GuiApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
    // QFontInfo gives the family really in use, which can differ from the one the font asks for.
    // The font is replaced only if that family lacks Simplified Chinese and the other one is
    // installed.
    const QString family = QFontInfo(font()).family();
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese)
        && QFontDatabase::families().contains(chinese)) {
        QFont f = font();
        f.setFamily(chinese);
        setFont(f);
    }
    // installTranslator() does not take ownership, so the translator is a member and lives as long
    // as the application.
    if (qtTexts_.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTexts_);
}

bool GuiApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // With no application object set, or after it was destroyed, there is nowhere to show the
        // error and the exception goes on. Exceptions not derived from std::exception are not
        // caught here at all.
        if (!app_)
            throw;
        app_->showException(e);
    }
    return false;
}

}  // namespace ui
