/*
 * Builds the frameless settings window and runs firmware updates from a chosen .bin file or from
 * the update server. localUpdate() and onlineUpdate() check their source and hand the image to
 * startTransfer(), the latter by way of onImageDownloaded(). From there the queued progress and
 * outcome signals of m_firmware drive the bar, the status line and a watchdog until endTransfer().
 * m_updateRunning, m_downloader and m_statusHeld decide which buttons work and whether
 * applyVersionState() may replace the status line. Texts are kept untranslated, so that
 * retranslateUi() can set them again after a language change.
 */
#include "IAPFirmwareWindow.h"

#include "Downloader.h"
#include "KB2FirmwareDevelop.h"
#include "KeyboardAction.h"
#include "LanguageManager.h"
#include "OnlineUpdate.h"
#include "PlainFileName.h"
#include "ProgramFile.h"
#include "SessionState.h"
#include "ShellLog.h"
#include "SignalObject.h"
#include "SystemConfig.h"
#include "UpdateServer.h"
#include "VersionCompare.h"
#include "WindowPlacement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The time allowed until the next progress report. onNotifyProgress() picks the long or the short
// one by how far the transfer has come.
constexpr int kWatchdogLongMs = 10000;
constexpr int kWatchdogShortMs = 3000;
// Measured from the window's top edge, which includes the 10 px shadow margin, so 26 px of the
// visible picture can be dragged.
constexpr int kDragBandPx = 36;
// With the see-through margin around the picture.
constexpr QSize kNaturalSize(800, 720);
constexpr int kMaxNotes = 500;
constexpr int kFirmwareToastMs = 3000;
// Button ids in the language group and also indexes into the texts of buildLanguageSwitch(), so
// the values and the order of that array belong together.
constexpr int kLanguageChinese = 0;
constexpr int kLanguageEnglish = 1;

const QString kUpdateProgramName = QStringLiteral("Update");

// The position in this list is the value exchanged with the keyboard: choosing "1KHz" sends 3, and
// a reported 3 selects "1KHz". Reordering the entries would change what is sent.
const QStringList kPollingRates{QStringLiteral("8KHz"), QStringLiteral("4KHz"),  QStringLiteral("2KHz"),
                                QStringLiteral("1KHz"), QStringLiteral("500Hz"), QStringLiteral("250Hz"),
                                QStringLiteral("125Hz")};

const QString kGreyButtonStyle =
    QStringLiteral("QToolButton{font-size:16px;border:none;border-radius:4px;background:rgb(227, 229, 232);}"
                   "QToolButton:hover{background:rgb(216, 218, 221);}");
const QString kDarkButtonStyle = QStringLiteral(
    "QPushButton{color:white;font-size:16px;border:none;border-radius:4px;background:rgb(68, 74, 86);}"
    "QPushButton:hover{background:rgb(40, 44, 55);}"
    "QPushButton:disabled{color:gray;background:rgb(154, 155, 157);}");
const QString kLanguageButtonStyle =
    QStringLiteral("QToolButton{font-size:18px;border:none;border-radius:8px;background:white;}"
                   "QToolButton:hover{background:rgb(245,245,245);}"
                   "QToolButton:checked{color:white;background:rgb(68, 74, 86);}");
// Set on the window, so it reaches the child widgets too. Where a child has a sheet of its own,
// that one wins.
const QString kWindowStyle = QStringLiteral(
    "QFrame, QLabel, QToolButton, QComboBox, QAbstractItemView {background:white;border-radius:8px;}");
// Captions sit on the background picture; the window's white is for fields.
const QString kCaptionStyle = QStringLiteral("background:transparent;");
const QString kComboStyle = QStringLiteral(
    "QComboBox{font-size:16px;border:1px solid rgb(216, 218, 221);border-radius:4px;padding-left:10px;}"
    // Without its own rule the arrow's box takes the base style's dark edge.
    "QComboBox::drop-down{border:none;width:26px;}"
    "QComboBox::down-arrow{image:url(:/Resource/Icon/ComboArrow.png);width:12px;height:12px;}"
    "QComboBox QAbstractItemView{border:1px solid rgb(216, 218, 221);selection-background-color:rgb(68, 74, 86);"
    "selection-color:white;}");
const QString kProgressStyle =
    QStringLiteral("QProgressBar {border-radius: 5px;background-color: #fada91;}"
                   "QProgressBar::chunk {border-radius: 5px;background-color: #febb24;}");

// With no offset the shadow spreads evenly on all sides. The widget takes ownership of the effect.
void addShadow(QWidget *widget)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(10);
    widget->setGraphicsEffect(shadow);
}

// The layout has no parent yet; the addLayout() call that receives it takes ownership.
QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The digest of a document: hex in any case; anything else matches nothing.
bool matchesMd5(const QByteArray &bytes, const QString &md5)
{
    // toHex() yields lower case, so the expected text is trimmed and lowered first: " AB12 " is
    // compared as "ab12". An empty digest is refused explicitly.
    const QByteArray expected = md5.trimmed().toLower().toLatin1();
    return !expected.isEmpty()
           && QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() == expected;
}

// An image of this many bytes is one the keyboard can take.
bool fitsTheKeyboard(qint64 bytes) { return bytes > 0 && bytes <= KB2FirmwareDevelop::kMaxImageSize; }

} // namespace

// The order of the steps matters. The widgets exist before they are filled, the texts are
// registered before retranslateUi() sets them, and m_firmware exists before connectActions()
// connects to it. applyVersionState() comes last because it touches the labels and buttons.
IAPFirmwareWindow::IAPFirmwareWindow(QWidget *parent, const QString &firmwareVersion, int bootFlag,
                                     KeyboardAction *worker, SignalObject *hub, OnlineUpdate *online)
    : QWidget(parent)
    , m_firmwareVersion(firmwareVersion)
    , m_bootFlag(bootFlag)
    , m_worker(worker ? worker : KeyboardAction::instance())
    , m_hub(hub ? hub : SignalObject::instance())
    , m_online(online ? online : OnlineUpdate::instance())
{
    setFixedSize(kNaturalSize);
    // Named kinds only: a question box opened over the window keeps the
    // program's look for its buttons.
    setStyleSheet(kWindowStyle);
    setWindowTitle(tr("设置"));
    setWindowIcon(QIcon(QStringLiteral(":/logo/Resource/kb-logo.ico")));
    // Without a system frame the window has to bring its own close button and dragging: see
    // buildTitleBar() and the mouse handlers.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *background = new QWidget;
    background->setObjectName(QStringLiteral("settingsBackground"));
    background->setStyleSheet(QStringLiteral(
        "QWidget#settingsBackground{border-image:url(:/Resource/Icon/bg3.jpg);border-radius:8px;}"));
    addShadow(background);
    auto *outer = new QVBoxLayout(this);
    // Room for the shadow, whose blur radius is also 10. Of the 800 x 720 window, the picture
    // fills 780 x 700.
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(background);

    auto *content = new QVBoxLayout;
    content->setSpacing(50);
    content->setContentsMargins(50, 20, 50, 20);

    auto *languageRow = row(50);
    QLabel *languageLabel = translatedLabel(QT_TR_NOOP("语    言"));
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(buildLanguageSwitch());
    languageRow->addStretch();

    auto *rateRow = row(50);
    QLabel *rateLabel = translatedLabel(QT_TR_NOOP("回报率设置"));
    m_rateCombo = new QComboBox;
    m_rateCombo->setMaximumWidth(150);
    m_rateCombo->setFixedWidth(150);
    m_rateCombo->setView(new QListView(m_rateCombo));
    m_rateCombo->setFixedHeight(30);
    m_rateCombo->setStyleSheet(kComboStyle);
    m_rateCombo->addItems(kPollingRates);
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(m_rateCombo);
    rateRow->addStretch();

    auto *softwareRow = row(50);
    QLabel *softwareLabel = translatedLabel(QT_TR_NOOP("驱动版本"));
    m_softwareVersionLabel = new QLabel;
    // Plain text, so that a value read from the configuration is not taken for markup; QLabel
    // would otherwise guess the format.
    m_softwareVersionLabel->setTextFormat(Qt::PlainText);
    m_softwareVersionLabel->setStyleSheet(kCaptionStyle);
    m_checkUpdateBtn = new QToolButton;
    m_checkUpdateBtn->setFixedSize(150, 30);
    m_checkUpdateBtn->setStyleSheet(kGreyButtonStyle);
    translateButton(m_checkUpdateBtn, QT_TR_NOOP("检查更新"));
    softwareRow->addWidget(softwareLabel);
    softwareRow->addWidget(m_softwareVersionLabel);
    softwareRow->addWidget(m_checkUpdateBtn);
    softwareRow->addStretch();

    auto *firmwareRow = row(50);
    QLabel *firmwareLabel = translatedLabel(QT_TR_NOOP("固件版本"));
    m_firmwareVersionLabel = new QLabel(QStringLiteral("V0.0.0"));
    m_firmwareVersionLabel->setTextFormat(Qt::PlainText);
    m_firmwareVersionLabel->setStyleSheet(kCaptionStyle);
    m_progressBar = new QProgressBar;
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(10);
    m_progressBar->setMinimumWidth(200);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setOrientation(Qt::Horizontal);
    m_progressBar->setStyleSheet(kProgressStyle);
    // The bar and the percentage stay hidden until a download or a transfer begins.
    m_progressBar->hide();
    m_percentLabel = new QLabel;
    m_percentLabel->setStyleSheet(kCaptionStyle);
    m_percentLabel->hide();
    firmwareRow->addWidget(firmwareLabel);
    firmwareRow->addWidget(m_firmwareVersionLabel);
    firmwareRow->addWidget(m_progressBar);
    firmwareRow->addWidget(m_percentLabel);
    firmwareRow->addStretch();

    auto *upgradeRow = row(50);
    QLabel *upgradeLabel = translatedLabel(QT_TR_NOOP("固件升级"));
    upgradeRow->addWidget(upgradeLabel, 0, Qt::AlignTop);
    upgradeRow->addLayout(buildUpgradeColumn());
    upgradeRow->addStretch();

    for (QHBoxLayout *line : {languageRow, rateRow, softwareRow, firmwareRow, upgradeRow})
        content->addLayout(line);

    // On a screen too small for the window the rows scroll below the band
    // with the close button.
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setSpacing(0);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(content);
    bodyLayout->addStretch();
    m_bodyScroll = new QScrollArea;
    m_bodyScroll->setObjectName(QStringLiteral("settingsScroll"));
    m_bodyScroll->setStyleSheet(QStringLiteral("QScrollArea#settingsScroll{background:transparent;border:none;}"));
    m_bodyScroll->setFrameShape(QFrame::NoFrame);
    m_bodyScroll->setWidgetResizable(true);
    m_bodyScroll->setWidget(body);
    // QScrollArea::setWidget() turns on the background fill of the widget it is given, so the fill
    // is switched off after that call. Done earlier, it would be undone and the rows would cover
    // the picture.
    m_bodyScroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto *inner = new QVBoxLayout(background);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    // The title bar stays outside the scroll area, so the close button remains reachable however
    // far the rows are scrolled.
    inner->addWidget(buildTitleBar());
    // Its scroll bar clear of the picture's rounded corner.
    auto *scrollRow = row(0);
    scrollRow->setContentsMargins(0, 0, 4, 8);
    scrollRow->addWidget(m_bodyScroll);
    inner->addLayout(scrollRow);

    m_softwareVersionLabel->setText(
        QStringLiteral("V") + SystemConfig().value(QStringLiteral("Kestrov/softwareVersion")).toString());
    // Checking a button from code does not emit idClicked, so showing the current language does
    // not set it again.
    m_languageGroup
        ->button(LanguageManager::instance()->currentLanguage() == QLatin1String("Chinese")
                     ? kLanguageChinese
                     : kLanguageEnglish)
        ->setChecked(true);
    // Held to the last entry: an index of 9 would select 6, "125Hz". Setting the index from code
    // does not emit activated(), so nothing is sent to the keyboard.
    m_rateCombo->setCurrentIndex(qMin<int>(getRateOfReturnIndex(), kPollingRates.size() - 1));
    // The registered labels and buttons have been blank up to here; this gives them their first
    // texts.
    retranslateUi();

    // Object names make the widgets findable from outside. The window's style sheet selects by
    // type, so these names do not change the look.
    const QList<QPair<QWidget *, const char *>> names{{m_rateCombo, "rateCombo"},
                                                      {m_softwareVersionLabel, "softwareVersionLabel"},
                                                      {m_firmwareVersionLabel, "firmwareVersionLabel"},
                                                      {m_progressBar, "progressBar"},
                                                      {m_percentLabel, "percentLabel"},
                                                      {m_filePathLabel, "filePathLabel"},
                                                      {m_chooseBtn, "chooseBtn"},
                                                      {m_localUpdateBtn, "localUpdateBtn"},
                                                      {m_onlineUpdateBtn, "onlineUpdateBtn"},
                                                      {m_checkUpdateBtn, "checkUpdateBtn"},
                                                      {m_resetBtn, "resetBtn"},
                                                      {m_statusLabel, "statusLabel"},
                                                      {m_closeBtn, "closeBtn"}};
    for (const auto &name : names)
        name.first->setObjectName(QLatin1String(name.second));

    m_firmware = std::make_shared<KB2FirmwareDevelop>();
    // Single shot: once it has fired, isActive() is false until the next progress report, which
    // onNotifyProgress() relies on when it picks the interval.
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(kWatchdogLongMs);
    connectActions();
    applyVersionState();
}

IAPFirmwareWindow::~IAPFirmwareWindow() = default;

// The window's size is fixed, so it has to be set anew for the screen. The scroll bar's width is
// passed along because the rows need it beside them once they scroll.
void IAPFirmwareWindow::fitToScreen(const QRect &available)
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bodyScroll);
    setFixedSize(WindowPlacement::fittedSize(kNaturalSize, available, bar));
}

QWidget *IAPFirmwareWindow::buildTitleBar()
{
    // Frames, not plain widgets: the background's ".QWidget" sheet would
    // paint its picture into them again.
    auto *bar = new QFrame;
    bar->setFixedHeight(40);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(5, 5, 5, 5);
    m_closeBtn = new QToolButton;
    m_closeBtn->setFixedSize(30, 30);
    m_closeBtn->setToolTip(tr("关闭"));
    m_closeBtn->setIcon(QIcon(QStringLiteral(":/Resource/Icon/close.png")));
    m_closeBtn->setIconSize(QSize(20, 20));
    m_closeBtn->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:4px;}"
                                             "QToolButton:hover{background:rgb(238, 238, 242);}"));
    layout->addStretch();
    layout->addWidget(m_closeBtn);
    return bar;
}

QWidget *IAPFirmwareWindow::buildLanguageSwitch()
{
    auto *box = new QFrame;
    box->setFixedHeight(34);
    addShadow(box);
    auto *layout = new QHBoxLayout(box);
    layout->setSpacing(3);
    layout->setContentsMargins(2, 2, 2, 2);
    // The group only keeps the choice exclusive and maps buttons to ids; the buttons themselves
    // belong to the box through its layout.
    m_languageGroup = std::make_unique<QButtonGroup>();
    m_languageGroup->setExclusive(true);
    const char *const texts[] = {QT_TR_NOOP("中文"), QT_TR_NOOP("英文")};
    for (int id : {kLanguageChinese, kLanguageEnglish}) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        button->setFixedHeight(30);
        button->setMinimumWidth(80);
        button->setStyleSheet(kLanguageButtonStyle);
        m_languageGroup->addButton(button, id);
        // Only registers the text; the button stays blank until retranslateUi() runs.
        translateButton(button, texts[id]);
        layout->addWidget(button);
    }
    return box;
}

QLayout *IAPFirmwareWindow::buildUpgradeColumn()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(50);

    auto *local = new QVBoxLayout;
    local->setSpacing(20);
    auto *fileLine = row(30);
    QLabel *localLabel = translatedLabel(QT_TR_NOOP("本地升级"));
    m_filePathLabel = new QLabel;
    // chooseFile() shortens the path to this minimum width, so a long path does not stretch the
    // line.
    m_filePathLabel->setMinimumWidth(200);
    m_filePathLabel->setTextFormat(Qt::PlainText);
    m_chooseBtn = new QPushButton;
    m_chooseBtn->setMinimumWidth(100);
    m_chooseBtn->setFixedHeight(30);
    translateButton(m_chooseBtn, QT_TR_NOOP("选择..."));
    fileLine->addWidget(localLabel);
    fileLine->addWidget(m_filePathLabel);
    fileLine->addWidget(m_chooseBtn);
    fileLine->addStretch();
    m_localUpdateBtn = new QPushButton;
    m_localUpdateBtn->setFixedSize(180, 30);
    // Stays off until updateButtons() sees a chosen file.
    m_localUpdateBtn->setEnabled(false);
    translateButton(m_localUpdateBtn, QT_TR_NOOP("本地更新"));
    local->addLayout(fileLine);
    local->addWidget(m_localUpdateBtn, 0, Qt::AlignLeft);
    local->addStretch();

    auto *separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("QFrame{border:1px solid rgb(160, 170, 184);}"));

    auto *onlineLine = row(20);
    QLabel *onlineLabel = translatedLabel(QT_TR_NOOP("在线升级"));
    m_onlineUpdateBtn = new QPushButton;
    m_onlineUpdateBtn->setFixedSize(180, 30);
    m_onlineUpdateBtn->setEnabled(false);
    translateButton(m_onlineUpdateBtn, QT_TR_NOOP("在线更新"));
    m_statusLabel = new QLabel;
    m_statusLabel->setAlignment(Qt::AlignCenter);
    // The suffix shown here can be a version sent by the server, so it must not be read as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    // Wraps within what the line leaves, in either language.
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setFixedWidth(260);
    onlineLine->addWidget(onlineLabel);
    onlineLine->addWidget(m_onlineUpdateBtn);
    onlineLine->addWidget(m_statusLabel);
    onlineLine->addStretch();

    m_resetBtn = new QToolButton;
    m_resetBtn->setFixedSize(180, 30);
    m_resetBtn->setStyleSheet(kGreyButtonStyle);
    translateButton(m_resetBtn, QT_TR_NOOP("恢复出厂设置"));

    // The dark sheet selects QPushButton and the grey one QToolButton, so a button given the sheet
    // of the other type would go unstyled.
    for (QPushButton *button : {m_chooseBtn, m_localUpdateBtn, m_onlineUpdateBtn})
        button->setStyleSheet(kDarkButtonStyle);

    column->addLayout(local);
    column->addWidget(separator);
    column->addLayout(onlineLine);
    column->addWidget(m_resetBtn, 0, Qt::AlignLeft);
    return column;
}

// Called once, by the constructor, when the widgets and m_firmware exist. A second call would
// double the connections and run each slot twice.
void IAPFirmwareWindow::connectActions()
{
    connect(m_closeBtn, &QToolButton::clicked, this, &IAPFirmwareWindow::closeBtnClicked);
    // activated() fires only for a choice made by the user, unlike currentIndexChanged(). That
    // keeps values set from code from going back to the keyboard. The string form names the int
    // overload.
    connect(m_rateCombo, SIGNAL(activated(int)), this, SLOT(updateRateOfReturn(int)));
    connect(m_checkUpdateBtn, &QToolButton::clicked, this, &IAPFirmwareWindow::startUpdateProgram);
    // What the keyboard reports (a read-out after a reset, a flash or a
    // replug) replaces what was chosen before; only the user's choice is sent.
    connect(m_worker, &KeyboardAction::sigKB2PollingRate, this, [this](int index) {
        // An index outside the list is ignored; the combo box keeps its last selection.
        if (index >= 0 && index < m_rateCombo->count())
            m_rateCombo->setCurrentIndex(index);
    });

    // Queued, so the slots run from this window's event loop and not inside the emitting call,
    // whatever thread that is in. The queued argument types must be known to Qt's meta-type
    // system, FirmwareOutcome included.
    connect(m_firmware.get(), &KB2FirmwareDevelop::sigNotifyMessage, this,
            &IAPFirmwareWindow::onNotifyMessage, Qt::QueuedConnection);
    connect(m_firmware.get(), &KB2FirmwareDevelop::sigNotifyProgress, this,
            &IAPFirmwareWindow::onNotifyProgress, Qt::QueuedConnection);
    connect(m_firmware.get(), &KB2FirmwareDevelop::sigNotifyOutcome, this,
            &IAPFirmwareWindow::onNotifyOutcome, Qt::QueuedConnection);
    connect(m_chooseBtn, &QPushButton::clicked, this, &IAPFirmwareWindow::chooseFile);
    connect(m_localUpdateBtn, &QPushButton::clicked, this, &IAPFirmwareWindow::localUpdate);
    connect(m_onlineUpdateBtn, &QPushButton::clicked, this, &IAPFirmwareWindow::onlineUpdate);
    connect(m_resetBtn, &QToolButton::clicked, this, &IAPFirmwareWindow::factoryReset);
    connect(m_languageGroup.get(), &QButtonGroup::idClicked, this, &IAPFirmwareWindow::switchLanguage);

    // Fires when progress stops coming. It ends the update for the window only and does not stop
    // m_firmware, so a late report can still arrive and onNotifyProgress() takes the update up
    // again.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        qCWarning(lcShell) << "no firmware progress within" << m_watchdog.interval() << "ms";
        updateFailed();
        if (m_updateRunning)
            endTransfer();
    });
    // The window outlives a check: what the server offers can change while it is open.
    connect(m_online, &OnlineUpdate::haveNewVersionData, this, &IAPFirmwareWindow::applyVersionState);
    connect(m_online, &OnlineUpdate::checkFailed, this, &IAPFirmwareWindow::applyVersionState);
}

// Serves both to open the window and to refresh one that is already open; the version and boot
// flag must be stored before applyVersionState() reads them.
void IAPFirmwareWindow::present(const QString &firmwareVersion, int bootFlag)
{
    // The result of an earlier update is dropped only when the window is being reopened. While it
    // is open the user may still be reading that result.
    if (!isVisible())
        m_statusHeld = false;
    m_firmwareVersion = firmwareVersion;
    m_bootFlag = bootFlag;
    m_rateCombo->setCurrentIndex(qMin<int>(getRateOfReturnIndex(), kPollingRates.size() - 1));
    applyVersionState();
    show();
    raise();
    activateWindow();
}

// Refreshes the version without showing the window; the boot flag keeps its last value.
void IAPFirmwareWindow::setFirmwareVersion(const QString &firmwareVersion)
{
    m_firmwareVersion = firmwareVersion;
    applyVersionState();
}

// When no dialog is set, chooseFile() falls back to QFileDialog.
void IAPFirmwareWindow::setOpenFileDialog(OpenFileDialog dialog) { m_openFileDialog = std::move(dialog); }

// Brings the version label, the buttons and the status line in step with the keyboard's version
// and the server's offer. It is called after a change to either and may be called at any time,
// because a running update or a held result keeps its status line.
void IAPFirmwareWindow::applyVersionState()
{
    m_firmwareVersionLabel->setText(
        QStringLiteral("V") + (m_firmwareVersion.isEmpty() ? QStringLiteral("0.0.0") : m_firmwareVersion));
    // Ahead of the early return, so the buttons are right even while the status line is left
    // alone.
    updateButtons();
    const bool downloading = m_downloader && !m_downloader->isFinished();
    if (m_updateRunning || downloading || m_statusHeld)
        return; // the status line follows the update, or tells how it ended

    const QString offered = m_online->getVersion();
    setStatusNote();
    // The first match wins. A missing server address outranks the rest, then an offer that passes
    // compareVersion() against the keyboard's version, then a log without such an offer, then a
    // failed check. If none applies the line is empty.
    if (UpdateServer::baseAddress().isEmpty()) {
        setStatus(QT_TR_NOOP("未设置更新服务器。"));
    } else if (!offered.isEmpty() && compareVersion(offered, m_firmwareVersion)) {
        // The same offer reads differently by boot flag: from the bootloader it asks for firmware
        // to be installed first, from new firmware an offered "1.2.0" is shown after the caption.
        // Any other flag leaves the line empty, though the online button can still be enabled.
        if (m_bootFlag == FromBootloader)
            setStatus(QT_TR_NOOP("固件不存在，请先升级固件"));
        else if (m_bootFlag == FromNewFirmware)
            setStatus(QT_TR_NOOP("★最新版本：V"), offered);
        else
            setStatus(nullptr);
    } else if (!m_online->getLog().isEmpty()) {
        setStatus(QT_TR_NOOP("已是最新版本"));
    } else if (m_online->checkState() == OnlineUpdate::CheckState::Failed) {
        setStatus(QT_TR_NOOP("检查固件更新失败。"));
    } else {
        setStatus(nullptr);
    }
}

void IAPFirmwareWindow::setStatusNote()
{
    const QString offered = m_online->getVersion();
    // The server's notes as plain text: a tool tip would take markup.
    const QString note = tr("★最新版本：V") + offered + QLatin1Char('\n') + tr("版本日志：")
                         + QLatin1Char('\n') + m_online->getLog();
    // Escaping turns "<b>" into "&lt;b&gt;", so it shows as typed, while the fixed paragraph
    // around it keeps the line breaks. With no version offered the tool tip is cleared.
    m_statusLabel->setToolTip(
        offered.isEmpty()
            ? QString()
            : QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(note.toHtmlEscaped()));
}

void IAPFirmwareWindow::updateButtons()
{
    // A downloader is kept after it has finished, so the pointer alone does not mean that a
    // download is running.
    const bool downloading = m_downloader && !m_downloader->isFinished();
    const bool busy = m_updateRunning || downloading;
    // The same conditions under which applyVersionState() sees an offer, so button and status line
    // agree. onlineUpdate() does not compare the versions again.
    const bool offered = !UpdateServer::baseAddress().isEmpty() && !m_online->getVersion().isEmpty()
                         && compareVersion(m_online->getVersion(), m_firmwareVersion);
    m_chooseBtn->setEnabled(!busy);
    m_localUpdateBtn->setEnabled(!busy && !m_chosenFile.isEmpty());
    m_onlineUpdateBtn->setEnabled(!busy && offered);
}

void IAPFirmwareWindow::chooseFile()
{
    const QString caption = tr("选择要打开的文件");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString filter = tr("数据文件(*.bin)");
    const QString path = m_openFileDialog ? m_openFileDialog(this, caption, folder, filter)
                                          : QFileDialog::getOpenFileName(this, caption, folder, filter);
    // A cancelled dialog leaves the earlier choice in place.
    if (path.isEmpty())
        return;
    // The full path is kept here because the label shows only a shortened one; updates read this
    // member, never the label.
    m_chosenFile = path;
    m_filePathLabel->setText(
        m_filePathLabel->fontMetrics().elidedText(path, Qt::ElideMiddle, m_filePathLabel->minimumWidth()));
    m_filePathLabel->setToolTip(path);
    addNote(path);
    m_progressBar->setValue(0);
    m_percentLabel->setText(QStringLiteral("0%"));
    updateButtons();
}

// Checks from cheap to costly: suffix, size, opening, then the bytes actually read. A refusal
// returns before startTransfer(), so sigStartUpdate is not emitted for it.
void IAPFirmwareWindow::localUpdate()
{
    if (m_updateRunning)
        return;
    // suffix() is what follows the last dot: "fw.BIN" passes and "fw.bin.txt" is refused.
    if (QFileInfo(m_chosenFile).suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) != 0) {
        qCWarning(lcShell) << "not a .bin file:" << m_chosenFile;
        showFailure(QT_TR_NOOP("请选择 .bin 格式的固件文件。"));
        return;
    }
    // The size from the file's metadata: a file the keyboard cannot hold is
    // refused without being read.
    const QFileInfo info(m_chosenFile);
    // A missing file reports size 0 and would be called an unsuitable image. It skips this test so
    // that the failed open() below gives the fitting message.
    if (info.exists() && !fitsTheKeyboard(info.size())) {
        qCWarning(lcShell) << "firmware file of" << info.size() << "bytes refused:" << m_chosenFile;
        showFailure(firmwareOutcomeText(FirmwareOutcome::ImageRefused), kFirmwareOutcomeContext);
        return;
    }
    QFile file(m_chosenFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcShell) << "cannot read" << m_chosenFile << file.errorString();
        addNote(QStringLiteral("open bin flie error!"));
        showFailure(QT_TR_NOOP("无法读取固件文件。"));
        return;
    }
    // No more than the keyboard holds, and one byte to tell a file that grew
    // since.
    const QByteArray image = file.read(KB2FirmwareDevelop::kMaxImageSize + 1);
    // Reading one byte beyond the limit makes an oversized file show as limit + 1 bytes, which is
    // refused here rather than flashed cut short. A file that has become empty is refused too.
    if (!fitsTheKeyboard(image.size())) {
        qCWarning(lcShell) << "firmware file changed while read, refused:" << m_chosenFile;
        showFailure(firmwareOutcomeText(FirmwareOutcome::ImageRefused), kFirmwareOutcomeContext);
        return;
    }
    // Held from here on, so that a version check finishing meanwhile does not overwrite the
    // progress or the result.
    m_statusHeld = true;
    setStatus(QT_TR_NOOP("正在更新"));
    startTransfer(image);
}

// Starts the download only; flashing follows in onImageDownloaded(). The steps that can refuse
// come first, so the progress display appears only once a download is really about to start.
void IAPFirmwareWindow::onlineUpdate()
{
    if (m_updateRunning || (m_downloader && !m_downloader->isFinished()))
        return;
    const QString base = UpdateServer::baseAddress();
    if (base.isEmpty()) {
        setStatus(QT_TR_NOOP("未设置更新服务器。"));
        return;
    }
    const QString fileName = m_online->getFileName();
    const QString boardId = m_online->getBoardId();
    // Both become part of a path here and on the server.
    if (!PlainFileName::isValid(fileName) || !PlainFileName::isValid(boardId)) {
        qCWarning(lcShell) << "refusing the firmware file" << fileName << "of board" << boardId;
        showFailure(QT_TR_NOOP("服务器提供的固件文件名无效。"));
        return;
    }
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(UpdateServer::cacheFolder())) {
        qCWarning(lcShell) << "cannot create" << UpdateServer::cacheFolder();
        showFailure(QT_TR_NOOP("固件下载失败，请重试。"));
        return;
    }

    m_progressBar->setValue(0);
    m_percentLabel->setText(QStringLiteral("0%"));
    m_progressBar->show();
    m_percentLabel->show();
    m_statusHeld = true;
    setStatus(QT_TR_NOOP("正在更新：V"), m_online->getVersion());

    // The finished downloader of the previous run was kept until now; it is released through the
    // event loop.
    if (m_downloader)
        m_downloader->deleteLater();
    const QUrl address = UpdateServer::fileUrl(base, {QStringLiteral("firmware"), boardId, fileName});
    // Remembered for this download, because a version check finishing meanwhile can change what
    // m_online returns.
    m_downloadMd5 = m_online->getMd5();
    m_downloader = new Downloader(address, UpdateServer::cachePath(fileName), this);
    // Digest and connection are set before the start, so that neither can come too late for the
    // result.
    m_downloader->setExpectedDigest(QCryptographicHash::Md5, m_downloadMd5);
    connect(m_downloader, &Downloader::downloadFinish, this, &IAPFirmwareWindow::onImageDownloaded);
    m_downloader->startDownload();
    // Has to follow the assignment of the new downloader, since the busy state is derived from it.
    updateButtons();
}

// Takes the downloaded bytes out of the downloader and flashes them from memory after comparing
// them with the digest once more. Either kind of failure ends in showFailure() with no transfer
// begun, and so without endTransfer().
void IAPFirmwareWindow::onImageDownloaded()
{
    Downloader *downloader = m_downloader;
    const QByteArray image = downloader->takeContent();
    // With the download over this enables the buttons again, which lets the user retry after a
    // failure. On success startTransfer() disables them before control returns to the event loop.
    updateButtons();
    if (!downloader->succeeded()) {
        qCWarning(lcShell) << "firmware download failed:" << downloader->errorString();
        showFailure(downloader->error() == Downloader::Error::DigestMismatch
                        ? QT_TR_NOOP("固件校验失败，请重试。")
                        : QT_TR_NOOP("固件下载失败，请重试。"));
        return;
    }
    // What is flashed is what was checked, whatever happened to the file meanwhile.
    if (!matchesMd5(image, m_downloadMd5)) {
        qCWarning(lcShell) << "the firmware read back from" << downloader->filePath()
                           << "does not match its md5";
        showFailure(QT_TR_NOOP("固件校验失败，请重试。"));
        return;
    }
    startTransfer(image);
}

// Common to both kinds of update. The running flag is set and the buttons are disabled before the
// flasher starts. The watchdog is armed by the first progress report, not here.
void IAPFirmwareWindow::startTransfer(const QByteArray &image)
{
    m_progressBar->show();
    m_percentLabel->show();
    m_updateRunning = true;
    m_updateSucceeded = false;
    updateButtons();
    m_firmware->startUpgrade(image);
    emit sigStartUpdate();
}

// The counterpart of startTransfer(). Callers that may come after the update was already ended
// test m_updateRunning first, so sigEndUpdate is not sent twice for one start.
void IAPFirmwareWindow::endTransfer()
{
    m_updateRunning = false;
    updateButtons();
    emit sigEndUpdate();
}

// Leaves m_updateRunning alone, since it also serves failures before a transfer; onNotifyOutcome()
// ends the transfer itself. A null context means the text belongs to this window's own
// translations.
void IAPFirmwareWindow::showFailure(const QByteArray &text, const char *context)
{
    // Stopped first, or a later timeout would replace this message with the one about a
    // disconnected device.
    m_watchdog.stop();
    m_watchdog.setInterval(kWatchdogLongMs);
    m_progressBar->hide();
    m_percentLabel->hide();
    m_statusHeld = true;
    setStatus(text, QString(), context);
}

// Each report below 100 restarts the watchdog and moves the bar; 100 or more ends the update as
// successful.
void IAPFirmwareWindow::onNotifyProgress(int value)
{
    // Announced again with sigStartUpdate because the timeout already sent sigEndUpdate. Listeners
    // thus see start and end in pairs, even if this very report is the final one.
    if (!m_updateRunning) {
        // Given up by the watchdog, yet still going.
        m_updateRunning = true;
        updateButtons();
        emit sigStartUpdate();
    }
    // The watchdog is stopped before anything else, as no further report will restart it.
    if (value >= 100) {
        m_watchdog.stop();
        m_watchdog.setInterval(kWatchdogLongMs);
        m_progressBar->hide();
        m_percentLabel->hide();
        m_statusHeld = true;
        m_updateSucceeded = true;
        setStatus(QT_TR_NOOP("更新完成"));
        showProgress(100);
        endTransfer();
        return;
    }
    // Read before stop(), which would make it false in every case.
    const bool wasRunning = m_watchdog.isActive();
    m_watchdog.stop();
    int interval = kWatchdogLongMs;
    // A report of 34 allows 10000 ms and one of 35 allows 3000. Above 85 it depends on the timer:
    // 90 gets 3000 ms if the watchdog was still running, but 10000 if it had already fired.
    if (value >= 35 && value <= 85)
        interval = kWatchdogShortMs;
    else if (value > 85 && wasRunning)
        interval = kWatchdogShortMs;
    m_watchdog.start(interval);
    m_progressBar->show();
    m_percentLabel->show();
    showProgress(value);
}

void IAPFirmwareWindow::showProgress(int value)
{
    m_progressBar->setValue(value);
    // Paints at once instead of waiting for the event loop to get to it.
    m_progressBar->repaint();
    m_percentLabel->setText(QString::number(value) + QLatin1Char('%'));
}

// Log lines go to the notes only; they neither move the bar nor restart the watchdog.
void IAPFirmwareWindow::onNotifyMessage(const QString &text)
{
    qCDebug(lcShell) << "升级日志：" << text;
    addNote(text);
}

// Handles failures only, as success is taken from a progress of 100. The test of m_updateRunning
// skips endTransfer() when the watchdog has already ended the update.
void IAPFirmwareWindow::onNotifyOutcome(FirmwareOutcome outcome)
{
    if (!isFirmwareFailure(outcome))
        return;
    showFailure(firmwareOutcomeText(outcome), kFirmwareOutcomeContext);
    if (m_updateRunning)
        endTransfer();
}

// Used by the watchdog. Unlike showFailure() it leaves the bar visible, at the last progress
// shown.
void IAPFirmwareWindow::updateFailed()
{
    m_statusHeld = true;
    setStatus(QT_TR_NOOP("设备断开，升级失败，请重试。"));
}

// Keeps the untranslated source, suffix and context so that retranslateUi() can build the line
// again in another language. The suffix, such as a version number, is appended untranslated. An
// empty source clears the line and drops the suffix with it.
void IAPFirmwareWindow::setStatus(const QByteArray &source, const QString &suffix, const char *context)
{
    m_statusSource = source;
    m_statusSuffix = suffix;
    m_statusContext = context;
    const QString text = context ? QCoreApplication::translate(context, source.constData()) : tr(source.constData());
    m_statusLabel->setText(source.isEmpty() ? QString() : text + suffix);
}

void IAPFirmwareWindow::closeBtnClicked() { close(); }

// Reached only through activated(), so the index is always a position in kPollingRates.
void IAPFirmwareWindow::updateRateOfReturn(int index) { m_worker->setRateOfReturn(index); }

// Asks first, then passes the request on through the hub; the window itself sends nothing to the
// keyboard. Yes is the default button, so Return confirms.
void IAPFirmwareWindow::factoryReset()
{
    const auto answer = QMessageBox::information(this, tr("恢复出厂设置"), tr("是否将键盘恢复出厂设置？"),
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Escape or closing the box counts as No, because Qt takes the only button with the No role as
    // the escape button.
    if (answer != QMessageBox::No)
        emit m_hub->sigBoardReset();
}

void IAPFirmwareWindow::startUpdateProgram()
{
    // Detached, from its own folder, so that it outlives Tandry, which it ends.
    const QString folder = QDir::currentPath();
    const QString program = folder + QLatin1Char('/') + ProgramFile::fileName(kUpdateProgramName);
    if (QProcess::startDetached(program, {}, folder)) {
        qCDebug(lcShell) << "Successfully started" << program;
        return;
    }
    qCWarning(lcShell) << "Failed to start" << program;
    // Reached only when the process could not be started. What the program does after a successful
    // start is not seen here.
    emit m_hub->sigShowToastTip(ToastType::Error, ToastPosition::Center, tr("无法启动更新程序。"), kFirmwareToastMs);
}

// Called for clicks only. This window's own texts follow in changeEvent(), when Qt reports the
// language change.
void IAPFirmwareWindow::switchLanguage(int id)
{
    LanguageManager::instance()->setLanguage(id == kLanguageChinese ? QStringLiteral("Chinese")
                                                                    : QStringLiteral("English"));
}

void IAPFirmwareWindow::addNote(const QString &text)
{
    m_notes << QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + text;
    // The oldest notes go first, so the 501st pushes out the first and the list cannot grow
    // without end.
    while (m_notes.size() > kMaxNotes)
        m_notes.removeFirst();
}

// Creates a caption and registers its text. Only the pointer is stored, so the text has to be a
// string literal or live at least as long as the window.
QLabel *IAPFirmwareWindow::translatedLabel(const char *text)
{
    auto *label = new QLabel;
    label->setStyleSheet(kCaptionStyle);
    m_labelTexts.append({label, text});
    return label;
}

// As translatedLabel(), but for a button the caller has made. The button must live as long as the
// window, since retranslateUi() uses the stored pointer.
void IAPFirmwareWindow::translateButton(QAbstractButton *button, const char *text)
{
    m_buttonTexts.append({button, text});
}

// Sets the texts again from their untranslated sources, so it can run any number of times. A text
// not registered, or not set here by hand, would stay in the old language.
void IAPFirmwareWindow::retranslateUi()
{
    setWindowTitle(tr("设置"));
    m_closeBtn->setToolTip(tr("关闭"));
    // Passes the stored parts back in, so the message stays the same and only its language
    // changes.
    setStatus(m_statusSource, m_statusSuffix, m_statusContext);
    setStatusNote();
    for (const auto &entry : qAsConst(m_labelTexts))
        entry.first->setText(tr(entry.second));
    for (const auto &entry : qAsConst(m_buttonTexts))
        entry.first->setText(tr(entry.second));
}

// Qt sends LanguageChange when a translator is installed or removed; the base class still gets the
// event.
void IAPFirmwareWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void IAPFirmwareWindow::mousePressEvent(QMouseEvent *event)
{
    // Only a press in the top band drags; a press below it never does, even
    // when the pointer then passes through the band.
    m_dragging = event->button() == Qt::LeftButton && event->pos().y() < kDragBandPx;
    if (m_dragging) {
        // The pointer's distance from the window's corner. With the window at (100, 50) and a
        // press at (300, 60) it is (200, 10); a move to (310, 65) then puts the window at (110,
        // 55).
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void IAPFirmwareWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is tested on each move because m_dragging is not cleared on release: it
    // keeps its value until the next press, and a move without the button must not drag the
    // window.
    if (m_dragging && (event->buttons() & Qt::LeftButton) && event->pos().y() < kDragBandPx) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void IAPFirmwareWindow::paintEvent(QPaintEvent *)
{
    // Outside the background widget the window stays see-through.
}
