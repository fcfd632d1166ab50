// The program's small widgets and popups with texts (toasts, progress
// popups, the name dialog, the scrolling label), and its pictures and styled
// buttons.

#include "Gallery.h"

#include "CustomDoubleValidator.h"
#include "GetKeyboardDataProgress.h"
#include "PopWindow.h"
#include "ScrollLabel.h"
#include "SendDataProgress.h"
#include "SwitchControl.h"
#include "ToastTip.h"
#include "inputWindow.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using gallery::panel;
using gallery::save;
using gallery::settle;
using gallery::userTyped;

// Qt hands the source text back when no installed translator has a match, so the Chinese literals
// double as the Chinese wording. Context and text both have to equal the program's own, or the
// lookup finds nothing and an English picture keeps the Chinese text.
QString translate(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

void toasts()
{
    // Texts the program shows in its toasts, each with its kind.
    const QList<QPair<ToastType, QString>> kinds{
        {ToastType::Success,
         translate("PerformancePageWgt", "全局行程已设置为%1mm").arg(QStringLiteral("1.50"))},
        {ToastType::Info, translate("MainWindow", "当前没有可保存的配置。")},
        {ToastType::Warning, translate("FileListWgt", "已有同名的配置，请换一个名称")},
        {ToastType::Error, translate("MainWindow", "无法导入该配置文件。")}};
    QWidget *area = panel();
    area->setFixedSize(960, 260);
    // The loop below walks this array with i++ and no bound of its own, so it needs at least as
    // many places as there are kinds: four of each now.
    const ToastPosition places[] = {ToastPosition::TopLeft, ToastPosition::TopRight,
                                    ToastPosition::BottomLeft, ToastPosition::BottomRight};
    int i = 0;
    for (const auto &kind : kinds)
        new ToastTip(kind.first, places[i++], kind.second, 60000, area);
    // Four kinds fill the corners; a second error toast takes the centre.
    new ToastTip(ToastType::Error, ToastPosition::Center, translate("FileListWgt", "配置导出失败"), 60000,
                 area);
    save(area, QStringLiteral("toasts"));

    // The refusals of a pick the layer may not hold and of a full profile list.
    QWidget *refusals = panel();
    refusals->setFixedSize(960, 200);
    // Each arg() replaces the lowest-numbered marker still left, so 2 goes to %1 and "Fn1" to %2:
    // the text names layer Fn2 and key Fn1. A translation may put the markers in another order and
    // still get the right values.
    new ToastTip(ToastType::Warning, ToastPosition::TopCenter,
                 translate("KeyboardBtn", "Fn%1 层不能放置 %2 键，按键未更改。").arg(2).arg(QStringLiteral("Fn1")),
                 60000, refusals);
    new ToastTip(ToastType::Warning, ToastPosition::BottomCenter,
                 translate("FileListWgt", "配置列表已满（最多99个），其余配置未显示在列表中"), 60000, refusals);
    save(refusals, QStringLiteral("toasts-refusals"));
}

void popWindow()
{
    QWidget *back = panel();
    back->setFixedSize(420, 260);
    auto *pop = new PopWindow(back);
    pop->setFixedSize(350, 200);
    // Building the layout on contentWgt installs it there, which works only while that widget has
    // no layout of its own.
    auto *layout = new QVBoxLayout(pop->contentWgt);
    layout->addWidget(new QLabel(translate("TouchDisModifyWindow", "设置DKS动作的触发点")), 0,
                      Qt::AlignCenter);
    // Centres the popup on its backdrop: (420 - 350) / 2 = 35 and (260 - 200) / 2 = 30. A change
    // to either size needs new offsets.
    pop->move(35, 30);
    save(back, QStringLiteral("popwindow"));
}

// Both popups come from instance(), so they are shared objects and have to be left fit for a later
// caller.
void progressPopups()
{
    QWidget *back = panel(QStringLiteral("rgb(200, 203, 210)"));
    back->setFixedSize(500, 240);
    SendDataProgress *send = SendDataProgress::instance();
    // Reparenting hides a widget and moves it to the parent's origin, so move() and show() have to
    // come after this call.
    send->setParent(back);
    send->move(25, 20);
    send->setText(translate("MainWindow", "开始下发配置，请稍等..."));
    send->show();
    send->setValue(45);
    save(back, QStringLiteral("senddataprogress"));
    // A parent deletes its children. Detaching the shared popup keeps it alive when the backdrop
    // goes, and also leaves it hidden.
    send->setParent(nullptr);

    GetKeyboardDataProgress *reading = GetKeyboardDataProgress::instance();
    reading->startProgress();
    reading->addCount();
    reading->addCount();
    save(reading, QStringLiteral("getkeyboarddataprogress"));
    // Stopped only after the picture is taken, so that the shared instance is not left in the
    // middle of a run.
    reading->stopProgress();
}

void nameDialog()
{
    QString name;
    auto *dialog = new inputWindow(&name);
    const QString typed = QStringLiteral("游戏配置 1");
    // One string serves both calls, so what userTyped is told is exactly what the field shows.
    userTyped(typed);
    // The search has no name to go by and looks through all descendants, so it relies on the
    // dialog building a line edit in its constructor.
    dialog->findChild<QLineEdit *>()->setText(typed);
    save(dialog, QStringLiteral("inputwindow"));
}

void switches()
{
    QWidget *row = panel(QStringLiteral("white"));
    auto *layout = new QHBoxLayout(row);
    auto *off = new SwitchControl;
    auto *on = new SwitchControl;
    auto *disabled = new SwitchControl;
    for (SwitchControl *s : {off, on, disabled}) {
        s->setFixedWidth(50);
        layout->addWidget(s);
    }
    disabled->setEnabled(false);
    row->show();
    // Toggled once the row is visible and followed by a settle, so that the switch's response to
    // the toggle has time to finish before the picture.
    on->setToggle(true);
    settle(400);
    save(row, QStringLiteral("switchcontrol"));
}

void scrollLabels()
{
    QWidget *box = panel();
    auto *layout = new QVBoxLayout(box);
    auto *fits = new ScrollLabel;
    fits->setObjectName(QStringLiteral("boldTitleLabel"));
    fits->setText(translate("MainWindow", "未连接"));
    auto *scrolls = new ScrollLabel;
    scrolls->setObjectName(QStringLiteral("boldTitleLabel"));
    // The same width and object name for both labels leave the length of the text as the only
    // difference between them.
    for (ScrollLabel *l : {fits, scrolls}) {
        l->setFixedWidth(180);
        layout->addWidget(l);
    }
    box->show();
    // A name the keyboard reports, shown as it comes.
    const QString reported = QStringLiteral("HE68 Magnetic Keyboard 有线 Pro Edition");
    userTyped(reported);
    // Set after the box is shown, when the label already has its final width of 180.
    scrolls->setText(reported);
    settle(250);
    save(box, QStringLiteral("scrolllabel"));
}

void validatorField()
{
    QWidget *row = panel(QStringLiteral("white"));
    auto *layout = new QHBoxLayout(row);
    auto *edit = new QLineEdit(QStringLiteral("1.50"));
    edit->setFixedWidth(60);
    // setValidator() does not take ownership, so the validator gets the field as its parent. It
    // checks what a user types, not text set from code, so the initial 1.50 has to be a valid
    // value by itself.
    edit->setValidator(new CustomDoubleValidator(0.1, 4.0, 2, edit));
    layout->addWidget(new QLabel(translate("PerformancePageWgt", "设置全局触发行程")));
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QStringLiteral("mm")));
    save(row, QStringLiteral("customdoublevalidator"));
}

// Each helper builds its own widgets and saves its own pictures, so none depends on another having
// run before it.
void widgets()
{
    toasts();
    popWindow();
    progressPopups();
    nameDialog();
    switches();
    scrollLabels();
    validatorField();
}

void icons()
{
    const QStringList names{
        QStringLiteral("success"),     QStringLiteral("info"),          QStringLiteral("warn"),
        QStringLiteral("error"),       QStringLiteral("AddBindIcon"),   QStringLiteral("Check"),
        QStringLiteral("DeleteIcon"),  QStringLiteral("bind"),          QStringLiteral("help"),
        QStringLiteral("edit"),        QStringLiteral("RGB2"),          QStringLiteral("MacroKeyDown"),
        QStringLiteral("MacroKeyUp"),  QStringLiteral("MacroTimer"),    QStringLiteral("PressDownload"),
        QStringLiteral("ReleaseUp"),   QStringLiteral("Menu"),          QStringLiteral("close"),
        QStringLiteral("min"),         QStringLiteral("setting"),       QStringLiteral("save"),
        QStringLiteral("import2"),     QStringLiteral("windows_white"), QStringLiteral("windows_black"),
        QStringLiteral("apple_white"), QStringLiteral("apple_black")};
    QWidget *sheet = panel(QStringLiteral("white"));
    auto *grid = new QGridLayout(sheet);
    int row = 0;
    for (const QString &name : names) {
        // A name without a matching resource gives a null pixmap: the cells stay empty beside the
        // caption and nothing else reports it.
        const QString base = QStringLiteral(":/Resource/Icon/") + name;
        auto *caption = new QLabel(name);
        caption->setStyleSheet(QStringLiteral("font-size:11px;color:#555;"));
        auto *small = new QLabel;
        small->setPixmap(QPixmap(base + QStringLiteral(".png")));
        auto *large = new QLabel;
        // Naming the @2x file outright shows it at scale 1 too, where Qt would pick the plain file
        // by itself.
        large->setPixmap(QPixmap(base + QStringLiteral("@2x.png")));
        // The plain picture again on grey, where a light icon that would vanish on the white sheet
        // can be seen.
        auto *onGrey = new QLabel;
        onGrey->setPixmap(QPixmap(base + QStringLiteral(".png")));
        onGrey->setStyleSheet(QStringLiteral("background: rgb(227, 229, 232); padding: 4px;"));
        // Blocks of 13 rows, each four columns wide. Index 14 gives 14 / 13 = 1, so column 4, and
        // row 14 % 13 = 1. The 26 names fill two blocks; a 27th would start a third at column 8.
        const int col = (row / 13) * 4;
        grid->addWidget(caption, row % 13, col);
        grid->addWidget(small, row % 13, col + 1);
        grid->addWidget(large, row % 13, col + 2);
        grid->addWidget(onGrey, row % 13, col + 3);
        ++row;
    }
    save(sheet, QStringLiteral("icons"));
}

void pictures()
{
    QWidget *sheet = panel(QStringLiteral("white"));
    auto *layout = new QHBoxLayout(sheet);

    // The key-depth bar as the performance page builds it, filled to 1.5 mm.
    auto *column = new QWidget;
    column->setFixedSize(40, 240);
    column->setStyleSheet(QStringLiteral("background:rgb(238, 238, 242);border-radius:4px;"));
    auto *fill = new QLabel(column);
    fill->setStyleSheet(QStringLiteral("background:rgb(249,189,16);"));
    // 90 of 240 pixels for 1.5 mm is 60 pixels per millimetre, so the whole column stands for 4
    // mm.
    fill->setGeometry(0, 0, 40, 90);
    auto *ruler = new QLabel;
    ruler->setFixedSize(100, 240);
    ruler->setPixmap(
        QPixmap(QStringLiteral(":/Resource/Icon/kedu.png")).scaledToHeight(240, Qt::SmoothTransformation));
    // Top alignment keeps the bar level with the ruler, which is scaled to the same 240 pixels, so
    // the marks can be read against the fill.
    layout->addWidget(column, 0, Qt::AlignTop);
    layout->addWidget(ruler, 0, Qt::AlignTop);

    for (int frame : {0, 20, 40}) {
        auto *still = new QLabel;
        QMovie movie(QStringLiteral(":/Resource/Icon/001-min.gif"));
        // With CacheAll the movie reads forward to a frame it has not reached yet. Without it the
        // jump to 20 or 40 would need a reader with random access, which Qt's GIF reader does not
        // offer.
        movie.setCacheMode(QMovie::CacheAll);
        movie.jumpToFrame(frame);
        // The label keeps its own copy of the pixmap, so the movie may end with this turn of the
        // loop.
        still->setPixmap(movie.currentPixmap());
        layout->addWidget(still, 0, Qt::AlignTop);
    }
    auto *logo = new QLabel;
    logo->setFixedSize(190, 150);
    // A relative path, looked up from the current directory, unlike the ":/" pictures compiled
    // into the program. QIcon scales down to the asked size but never up, so a smaller file keeps
    // its own size.
    logo->setPixmap(QIcon(QStringLiteral("images/logo.png")).pixmap(logo->size()));
    layout->addWidget(logo, 0, Qt::AlignTop);
    auto *icon = new QLabel;
    icon->setPixmap(QIcon(QStringLiteral(":/logo/Resource/kb-logo.ico")).pixmap(64, 64));
    layout->addWidget(icon, 0, Qt::AlignTop);
    save(sheet, QStringLiteral("pictures"));

    auto *background = new QWidget;
    background->setFixedSize(390, 350);
    // The leading dot limits the rule to plain QWidget objects and leaves subclasses out.
    // border-image stretches the picture over the whole 390 by 350 area.
    background->setStyleSheet(
        QStringLiteral(".QWidget{border-image:url(:/Resource/Icon/bg3.jpg);border-radius:8px;}"));
    save(background, QStringLiteral("bg3"));
}

// Buttons with the object names the application sheet styles.
void styledButtons()
{
    QWidget *sheet = panel();
    auto *grid = new QGridLayout(sheet);
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("menuBtn"), QStringLiteral("灯光设置")},
        {QStringLiteral("fnMenuBtn"), QStringLiteral("Fn0")},
        {QStringLiteral("SettingButtonCN"), QStringLiteral("设置")},
        {QStringLiteral("RGBModeBtn"), QStringLiteral("静态")},
        {QStringLiteral("SelectAllBtn"), QStringLiteral("全选")},
        {QStringLiteral("AdjustingBtn"), QStringLiteral("开始校准")},
        {QStringLiteral("KeyChooseBtn"), QStringLiteral("Esc")},
        {QStringLiteral("PerformancePageMenuBtn"), QStringLiteral("行程设置")},
        {QString(), QStringLiteral("save")}};
    int row = 0;
    for (const auto &b : buttons) {
        for (int checked = 0; checked < 2; ++checked) {
            auto *button = new QToolButton;
            // The sheet picks its rules by object name, so the name has to be set before
            // sizeHint() below, which polishes the button and measures it with those rules.
            button->setObjectName(b.first);
            button->setText(b.second);
            button->setCheckable(true);
            button->setChecked(checked);
            // Takes the larger value in each direction: a hint of 70 by 40 becomes 90 by 40.
            button->setMinimumSize(button->sizeHint().expandedTo(QSize(90, 32)));
            // The entry without an object name is shown as an icon button: once it has an icon, a
            // QToolButton by default leaves its text out. The fixed size has to follow
            // setMinimumSize(), since it replaces that minimum width of 90.
            if (b.first.isEmpty()) {
                button->setIcon(QIcon(QStringLiteral(":/Resource/Icon/save.png")));
                button->setFixedSize(32, 32);
            }
            grid->addWidget(button, row, checked);
        }
        auto *caption = new QLabel(b.first.isEmpty() ? QStringLiteral("(no name)") : b.first);
        grid->addWidget(caption, row, 2);
        ++row;
    }
    auto *title = new QLabel(QStringLiteral("配置文件"));
    title->setObjectName(QStringLiteral("titleLabel"));
    // row has moved past the last button and is 9 here; the title spans both button columns and
    // the captions.
    grid->addWidget(title, row, 0, 1, 3);
    save(sheet, QStringLiteral("stylesheet"));
}

void pictureSheets()
{
    icons();
    pictures();
    styledButtons();
}

} // namespace

// Static objects are built before main() runs, so the scenes are known by the time it asks for the
// list. Within this file they are built in the order written.
static const gallery::Scene s_widgetsScene("widgets", widgets);
// Pass::Once makes main() render this scene in Chinese only, which suits the untranslated literals
// of styledButtons().
static const gallery::Scene s_picturesScene("pictures", pictureSheets, gallery::Pass::Once);
