#include "MainWindow.h"
#include "DeviceWatcher.h"
#include "DropShadow.h"
#include "FileListWgt.h"
#include "FitLabel.h"
#include "GetKeyboardDataProgress.h"
#include "GlobalState.h"
#include "IAPFirmwareWindow.h"
#include "KeyConfigWgt.h"
#include "KeyType.h"
#include "KeyboardAction.h"
#include "KeyboardBaseWgt.h"
#include "LanguageManager.h"
#include "OnlineUpdate.h"
#include "ProfileManager.h"
#include "ProgramInfo.h"
#include "ScrollLabel.h"
#include "SendDataProgress.h"
#include "ShellLog.h"
#include "SignalObject.h"
#include "SystemConfig.h"
#include "ToastTypes.h"
#include "WindowPlacement.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kModelKey = QStringLiteral("Kestrov/keyboardModel");
const QString kNameKey = QStringLiteral("Kestrov/softwareName");
const QString kVersionKey = QStringLiteral("Kestrov/softwareVersion");
const QString kIconDir = QStringLiteral(":/Resource/Icon/");
const QString kChinese = QStringLiteral("Chinese");

constexpr int kLeftWidth = 210;
constexpr int kRightWidth = 1150;
constexpr int kMenuBarHeight = 100;
constexpr int kPageContainerHeight = 450;
constexpr int kSmallestTitlePx = 14;
constexpr qreal kCornerRadius = 8;
// The colour of the panels, under all of them.
const QColor kPanelColour(245, 247, 250);

const char *const kPageTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "灯光设置"), QT_TRANSLATE_NOOP("MainWindow", "性能设置"),
    QT_TRANSLATE_NOOP("MainWindow", "自定义键"), QT_TRANSLATE_NOOP("MainWindow", "高级键")};
const char *const kFnTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Fn0"), QT_TRANSLATE_NOOP("MainWindow", "Fn1"),
    QT_TRANSLATE_NOOP("MainWindow", "Fn2"), QT_TRANSLATE_NOOP("MainWindow", "Fn3")};

QIcon icon(const QString &name) { return QIcon(kIconDir + name + QStringLiteral(".png")); }

// Drawn from a picture under the widget: an effect would render and blur
// the widget again at each of its repaints, a hovered button's included.
void addShadow(QWidget *widget, int blur, qreal cornerRadius)
{
    new DropShadow(widget, blur, Qt::gray, cornerRadius);
}

QToolButton *toolButton(const QString &objectName, const QSize &size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    return button;
}

// A row of checkable buttons in an exclusive group, ids in order, the first
// one checked.
template<int N>
QList<QToolButton *> addChoiceRow(const char *const (&texts)[N], const QString &objectName, const QSize &size,
                                  QButtonGroup *group, QBoxLayout *layout)
{
    group->setExclusive(true);
    QList<QToolButton *> buttons;
    for (int id = 0; id < N; ++id) {
        QToolButton *button = toolButton(objectName, size, layout->parentWidget());
        button->setText(MainWindow::tr(texts[id]));
        button->setCheckable(true);
        group->addButton(button, id);
        buttons.append(button);
        layout->addWidget(button);
    }
    buttons.first()->setChecked(true);
    return buttons;
}

template<int N>
void retranslateRow(const QList<QToolButton *> &buttons, const char *const (&texts)[N])
{
    for (int id = 0; id < N; ++id)
        buttons[id]->setText(MainWindow::tr(texts[id]));
}

// Creates the folder under the working directory; the outcome is logged
// with the given folder name.
void ensureWorkingFolder(const QString &name)
{
    QDir current(QDir::currentPath());
    if (current.exists(name))
        qCDebug(lcShell).noquote() << name + QStringLiteral(" folder already exists.");
    else if (current.mkpath(name))
        qCDebug(lcShell).noquote() << name + QStringLiteral(" folder created successfully.");
    else
        qCWarning(lcShell).noquote() << QStringLiteral("Failed to create ") + name
                                            + QStringLiteral(" folder.");
}

void writeSetting(const QString &key, const QVariant &value)
{
    SystemConfig config;
    config.setValue(key, value);
    config.sync();
    if (config.status() != QSettings::NoError)
        qCWarning(lcShell) << "could not write" << key << "to" << config.fileName();
}

} // namespace

MainWindow::MainWindow(QWidget *parent, KeyboardAction *worker, ProfileManager *profiles, SignalObject *hub,
                       OnlineUpdate *online)
    : QWidget(parent)
    , m_worker(worker ? worker : KeyboardAction::instance())
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
    , m_online(online ? online : OnlineUpdate::instance())
    , m_session(new DeviceSession(this, m_worker, m_profiles, m_hub, m_online))
    , m_views(KeyboardViewLinks{m_worker, m_worker->model(), m_profiles, m_hub})
{
    qRegisterMetaType<QMap<int, QList<int>>>("QMap<int, QList<int>>");
    qRegisterMetaType<QMap<int, QColor>>("QMap<int, QColor>");
    qRegisterMetaType<QList<QList<quint16>>>("QList<QList<quint16>>");
    qRegisterMetaType<QList<QList<quint8>>>("QList<QList<quint8>>");
    qRegisterMetaType<ToastType>("ToastType");
    qRegisterMetaType<ToastPosition>("ToastPosition");

    initKeyNameMap();
    ensureWorkingFolder(QStringLiteral("cache"));
    LanguageManager::instance()->applyStoredLanguage();
    startDevice();

    initUI();
    initConnect();
    initActions();
    m_profiles->SelectCurrentProfile(0);
    loadProfileList();
    connectDevice();

    setWindowTitle(m_session->title());
    setWindowIcon(QIcon(QStringLiteral(":/logo/Resource/kb-logo.ico")));
    showNotConnected();
    ensureWorkingFolder(QStringLiteral("LocalProfile"));
    // Update reads both.
    writeSetting(kNameKey, softwareName());
    writeSetting(kVersionKey, softwareVersion());
}

MainWindow::~MainWindow()
{
    // The progress popup is shared and outlives the window it is shown over.
    SendDataProgress *popup = SendDataProgress::instance();
    if (popup->parent() == this)
        popup->setParent(nullptr);
}

QString MainWindow::softwareName() { return QLatin1String(kProgramName); }

QString MainWindow::softwareVersion() { return QLatin1String(kProgramVersion); }

int MainWindow::storedKeyboardModel()
{
    bool ok = false;
    const int model = SystemConfig().value(kModelKey).toString().toInt(&ok);
    return ok && KeyboardViewFactory::hasLayout(model) ? model : 0;
}

// --- construction -------------------------------------------------------------

void MainWindow::initUI()
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("MainWindow"));

    // Built from the window down: a widget that joins the window after its
    // children would apply the style sheet to all of them again, hundreds
    // of keys included.
    m_leftWgt = new QWidget(this);
    auto *rightWgt = new QWidget(this);
    m_menuBar = new QWidget(rightWgt);
    m_bodyScroll = new QScrollArea(rightWgt);
    // In its scroll area before it has children: moving it there later
    // would restyle the keyboard and every page once more.
    auto *body = new QWidget;
    m_bodyScroll->setWidget(body);
    m_keyboardWgt = new QWidget(body);
    initLeftWidget();
    initKeyboardWidget();
    initMenuWidget();
    m_keyConfigWgt = new KeyConfigWgt(body, m_worker, m_profiles, m_hub);
    m_keyConfigWgt->setFixedSize(kRightWidth, kPageContainerHeight);

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setSpacing(0);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSizeConstraint(QLayout::SetFixedSize);
    bodyLayout->addWidget(m_keyboardWgt);
    bodyLayout->addWidget(m_keyConfigWgt);
    // The window paints the panels' colour under the parts.
    m_bodyScroll->setObjectName(QStringLiteral("bodyScroll"));
    m_bodyScroll->setFrameShape(QFrame::NoFrame);
    m_bodyScroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto *rightLayout = new QVBoxLayout(rightWgt);
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_menuBar);
    rightLayout->addWidget(m_bodyScroll);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_leftWgt);
    layout->addWidget(rightWgt);
    // The parts have fixed sizes; a window any larger would show a
    // see-through strip beside them.
    setFixedSize(naturalSize());
}

QSize MainWindow::naturalSize() const
{
    const QSize body = m_bodyScroll->widget()->sizeHint();
    return QSize(kLeftWidth + body.width(), kMenuBarHeight + body.height());
}

int MainWindow::scrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bodyScroll);
}

void MainWindow::fitToScreen(const QRect &available)
{
    setFixedSize(WindowPlacement::fittedSize(naturalSize(), available, scrollBarExtent()));
    move(WindowPlacement::centredOver(size(), available, available));
}

void MainWindow::fitToScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        fitToScreen(screen->availableGeometry());
}

void MainWindow::refitToScreen(const QRect &available)
{
    const QRect placed = WindowPlacement::refitted(frameGeometry(), naturalSize(), available, scrollBarExtent());
    setFixedSize(placed.size());
    // Dragged from one screen to another, the window stays under the pointer.
    if (!m_dragging || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        move(placed.topLeft());
}

void MainWindow::watchScreen(QScreen *screen)
{
    disconnect(m_screenWatch);
    if (screen)
        m_screenWatch = connect(screen, &QScreen::availableGeometryChanged, this, &MainWindow::refitToScreen);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWindow *handle = windowHandle();
    if (m_followsScreens || !handle)
        return;
    m_followsScreens = true;
    watchScreen(handle->screen());
    connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
        watchScreen(screen);
        if (screen)
            refitToScreen(screen->availableGeometry());
    });
}

void MainWindow::initLeftWidget()
{
    m_leftWgt->setObjectName(QStringLiteral("MainWindowLeft"));
    m_leftWgt->setFixedWidth(kLeftWidth);

    m_logoLabel = new QLabel(m_leftWgt);
    m_logoLabel->setFixedSize(190, 150);
    m_logoLabel->setAlignment(Qt::AlignCenter);
    // Drawn at the screen's pixel ratio, so the logo stays sharp at 200 %.
    const qreal ratio = devicePixelRatioF();
    QPixmap logo = QIcon(QStringLiteral("images/logo.png")).pixmap(m_logoLabel->size() * ratio);
    logo.setDevicePixelRatio(ratio);
    m_logoLabel->setPixmap(logo);

    m_statusLabel = new ScrollLabel(m_leftWgt);
    m_statusLabel->setObjectName(QStringLiteral("boldTitleLabel"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    // A long status or keyboard name goes on a second line.
    m_statusLabel->setWordWrap(true);
    // Offered by the session when a connect or a read-out did not finish.
    m_retryBtn = toolButton(QStringLiteral("retryBtn"), QSize(180, 32), m_leftWgt);
    m_retryBtn->setText(tr("重试"));
    m_retryBtn->hide();

    m_profileListWgt = new QWidget(m_leftWgt);
    // The title takes what the two buttons leave it, its font giving way.
    m_profileTitleLabel = new FitLabel(tr("配置文件"), m_profileListWgt, kSmallestTitlePx);
    m_profileTitleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_saveBtn = toolButton(QString(), QSize(32, 32), m_profileListWgt);
    m_saveBtn->setToolTip(tr("保存配置文件"));
    m_saveBtn->setIcon(icon(QStringLiteral("save")));
    m_importBtn = toolButton(QString(), QSize(32, 32), m_profileListWgt);
    m_importBtn->setToolTip(tr("导入外部配置文件"));
    m_importBtn->setIcon(icon(QStringLiteral("import2")));
    m_fileListWgt = new FileListWgt(m_profileListWgt, m_profiles, m_hub);
    m_profileListWgt->setObjectName(QStringLiteral("profileListWgt"));
    addShadow(m_profileListWgt, 10, 8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_profileTitleLabel);
    titleRow->addWidget(m_saveBtn);
    titleRow->addWidget(m_importBtn);
    auto *listLayout = new QVBoxLayout(m_profileListWgt);
    listLayout->setContentsMargins(8, 8, 8, 8);
    listLayout->addLayout(titleRow);
    listLayout->addWidget(m_fileListWgt);

    m_settingBtn = toolButton(QStringLiteral("SettingButtonCN"), QSize(180, 35), m_leftWgt);
    m_settingBtn->setText(tr("设置"));
    m_settingBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_settingBtn->setIcon(icon(QStringLiteral("setting")));
    m_settingBtn->setIconSize(QSize(20, 20));

    auto *layout = new QVBoxLayout(m_leftWgt);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 20, 15, 20);
    layout->addWidget(m_logoLabel, 0, Qt::AlignCenter);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_retryBtn, 0, Qt::AlignCenter);
    layout->addWidget(m_profileListWgt);
    layout->addWidget(m_settingBtn, 0, Qt::AlignCenter);
}

void MainWindow::initKeyboardWidget()
{
    m_keyboardWgt->setObjectName(QStringLiteral("keyboardBackWgt"));
    m_keyboardWgt->setFixedWidth(kRightWidth);
    m_keyboardStack = new QStackedWidget(m_keyboardWgt);
    m_keyboardStack->setObjectName(QStringLiteral("keyboardStack"));

    // Only the shown model's views exist yet; the others are built the
    // first time a keyboard of theirs is shown.
    g_currentKeyboardModel = storedKeyboardModel();
    showModelViews(g_currentKeyboardModel);

    m_fnWidget = new QWidget(m_keyboardWgt);
    m_fnWidget->setObjectName(QStringLiteral("fnWidget"));
    m_fnWidget->setFixedSize(195, 26);
    m_winBtn = toolButton(QString(), QSize(20, 20), m_fnWidget);
    m_winBtn->setIcon(icon(QStringLiteral("windows_white")));
    m_macBtn = toolButton(QString(), QSize(20, 20), m_fnWidget);
    m_macBtn->setIcon(icon(QStringLiteral("apple_black")));
    m_sysModeGroup = new QButtonGroup(this);
    m_sysModeGroup->setExclusive(true);
    for (QToolButton *button : {m_winBtn, m_macBtn}) {
        button->setCheckable(true);
        m_sysModeGroup->addButton(button);
    }
    m_winBtn->setChecked(true);

    auto *line = new QFrame(m_fnWidget);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("QFrame{border:1px solid rgb(160, 170, 184);}"));

    m_fnBtnGroup = new QButtonGroup(this);
    auto *fnLayout = new QHBoxLayout(m_fnWidget);
    fnLayout->setSpacing(3);
    fnLayout->setContentsMargins(3, 3, 3, 3);
    fnLayout->setAlignment(Qt::AlignCenter);
    fnLayout->addWidget(m_winBtn);
    fnLayout->addWidget(m_macBtn);
    fnLayout->addSpacing(6);
    fnLayout->addWidget(line);
    fnLayout->addSpacing(6);
    m_fnBtns = addChoiceRow(kFnTexts, QStringLiteral("fnMenuBtn"), QSize(30, 20), m_fnBtnGroup, fnLayout);
    addShadow(m_fnWidget, 8, 4);
    // Shown on the custom-key page only; its room is kept on the others, so
    // the window is as tall on every page.
    QSizePolicy fnPolicy = m_fnWidget->sizePolicy();
    fnPolicy.setRetainSizeWhenHidden(true);
    m_fnWidget->setSizePolicy(fnPolicy);
    m_fnWidget->hide();

    auto *stackRow = new QHBoxLayout;
    stackRow->setAlignment(Qt::AlignCenter);
    stackRow->addStretch();
    stackRow->addWidget(m_keyboardStack);
    m_unknownModelLabel = new QLabel(m_keyboardWgt);
    m_unknownModelLabel->setObjectName(QStringLiteral("unknownModelLabel"));
    m_unknownModelLabel->setAlignment(Qt::AlignCenter);
    m_unknownModelLabel->setWordWrap(true);
    m_unknownModelLabel->hide();
    stackRow->addWidget(m_unknownModelLabel);
    stackRow->addStretch();
    auto *layout = new QVBoxLayout(m_keyboardWgt);
    layout->setSpacing(0);
    layout->addLayout(stackRow);
    layout->addWidget(m_fnWidget, 0, Qt::AlignCenter);
}

void MainWindow::initMenuWidget()
{
    m_pageMenu = new QWidget(m_menuBar);
    m_pageMenu->setObjectName(QStringLiteral("changePageMenu"));
    m_pageMenu->setFixedHeight(46);
    addShadow(m_pageMenu, 10, 8);
    m_pageBtnGroup = new QButtonGroup(this);
    auto *pageLayout = new QHBoxLayout(m_pageMenu);
    pageLayout->setAlignment(Qt::AlignCenter);
    pageLayout->setSpacing(5);
    pageLayout->setContentsMargins(5, 5, 5, 5);
    m_pageBtns =
        addChoiceRow(kPageTexts, QStringLiteral("menuBtn"), QSize(140, 36), m_pageBtnGroup, pageLayout);
    connect(m_pageBtnGroup, &QButtonGroup::idClicked, m_hub, &SignalObject::sigChangePage);

    m_minBtn = toolButton(QStringLiteral("minBtn"), QSize(30, 30), m_menuBar);
    m_minBtn->setIcon(icon(QStringLiteral("min")));
    m_minBtn->setIconSize(QSize(20, 20));
    m_minBtn->setToolTip(tr("最小化"));
    m_closeBtn = toolButton(QStringLiteral("minBtn"), QSize(30, 30), m_menuBar);
    m_closeBtn->setIcon(icon(QStringLiteral("close")));
    m_closeBtn->setIconSize(QSize(20, 20));
    m_closeBtn->setToolTip(tr("关闭"));
    connect(m_minBtn, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_closeBtn, &QToolButton::clicked, this, [this] {
        saveCurrentProfile();
        QCoreApplication::quit();
    });

    m_menuBar->setObjectName(QStringLiteral("Menubar"));
    // As wide as the keyboard area, or the window on a narrower screen.
    m_menuBar->setFixedHeight(kMenuBarHeight);
    auto *layout = new QHBoxLayout(m_menuBar);
    layout->setSpacing(2);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addStretch();
    layout->addWidget(m_pageMenu);
    layout->addStretch();
    layout->addWidget(m_minBtn, 0, Qt::AlignTop);
    layout->addWidget(m_closeBtn, 0, Qt::AlignTop);
}

void MainWindow::initConnect()
{
    connect(this, &MainWindow::changeProfile, this, &MainWindow::changeProfileSlot, Qt::QueuedConnection);
}

void MainWindow::loadProfileList()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/LocalProfile");
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.kb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    qCDebug(lcShell) << folder << "配置文件列表：" << files;
    QStringList names;
    for (const QString &file : files) {
        if (!m_profiles->ImportProfile(file))
            continue;
        names << file.left(file.size() - 3);
    }
    m_profileNames.append(names);
    m_fileListWgt->addFileItems(names);
}

// --- keyboard area ------------------------------------------------------------

void MainWindow::showModelViews(int model)
{
    // The views' connections move with the model: the old model's views are
    // disconnected before the new model's are connected.
    const QList<KeyboardBaseWgt *> views = m_views.show(model, m_keyboardStack);
    if (views.isEmpty())
        return;
    while (m_keyboardStack->count() > 0)
        m_keyboardStack->removeWidget(m_keyboardStack->widget(0));
    for (KeyboardBaseWgt *view : views)
        m_keyboardStack->addWidget(view);
    // The Fn layer chosen is the one shown, whichever model shows it: the
    // views take picks for g_currentLayer only.
    m_keyboardStack->setCurrentIndex(g_currentLayer);
}

void MainWindow::updateKeyboardLayout(int boardId)
{
    const int model = int(quint32(boardId) >> 24);
    qCDebug(lcShell) << "更新键位界面" << model;
    const bool known = KeyboardViewFactory::hasLayout(model);
    // Another model's picture would show this keyboard's keys in the wrong
    // places: none is shown, and the note says why.
    m_unknownModelLabel->setMinimumSize(m_keyboardStack->size());
    m_unknownModelLabel->setText(known ? QString() : tr("未知的键盘型号（%1），无法显示键盘图。").arg(model));
    m_unknownModelLabel->setVisible(!known);
    m_keyboardStack->setVisible(known);
    if (!known)
        qCWarning(lcShell) << "no picture for keyboard model" << model;
    if (model == g_currentKeyboardModel || !known)
        return;
    showModelViews(model);
    g_currentKeyboardModel = model;

    bool ok = false;
    const int stored = SystemConfig().value(kModelKey).toString().toInt(&ok);
    if (!ok || stored != model)
        writeSetting(kModelKey, model);
}

int MainWindow::shownKeyboardModel() const
{
    const auto *view = qobject_cast<KeyboardBaseWgt *>(m_keyboardStack->widget(0));
    return view ? view->keyboardModel() : -1;
}

// --- status and title ---------------------------------------------------------

void MainWindow::showNotConnected()
{
    showStatus(tr("未连接"));
    m_statusNotConnected = true;
}

void MainWindow::showStatus(const QString &text)
{
    // As a plain label: the status never scrolls.
    static_cast<QLabel *>(m_statusLabel)->setText(text);
    m_statusNotConnected = false;
    m_retryBtn->hide();
}

void MainWindow::offerRetry(const QString &note)
{
    showStatus(note);
    m_retryBtn->show();
}

void MainWindow::retranslateUi()
{
    m_profileTitleLabel->setText(tr("配置文件列表"));
    m_settingBtn->setText(tr("设置"));
    m_saveBtn->setToolTip(tr("保存配置文件"));
    m_importBtn->setToolTip(tr("导入外部配置文件"));
    m_minBtn->setToolTip(tr("最小化"));
    m_closeBtn->setToolTip(tr("关闭"));
    m_retryBtn->setText(tr("重试"));
    retranslateRow(m_fnBtns, kFnTexts);
    retranslateRow(m_pageBtns, kPageTexts);
    if (m_statusNotConnected)
        showNotConnected();
    setWindowTitle(m_session->title());

    const bool chinese = LanguageManager::instance()->currentLanguage() == kChinese;
    m_settingBtn->setObjectName(chinese ? QStringLiteral("SettingButtonCN")
                                        : QStringLiteral("SettingButtonEN"));
    m_settingBtn->style()->unpolish(m_settingBtn);
    m_settingBtn->style()->polish(m_settingBtn);
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // The window is see-through outside its rounded corners. Under the
    // panels it is not: where two panels meet between device pixels (125 %,
    // 150 %) neither covers that pixel column fully, and the desktop would
    // show through as a dark seam.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPanelColour);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// --- profile ------------------------------------------------------------------

void MainWindow::saveCurrentProfile()
{
    if (!m_profiles->SaveCurrentProfile())
        qCWarning(lcShell) << "the current profile could not be saved";
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveCurrentProfile();
    event->accept();
    // The program ends with its window: the reading popup or the settings
    // window, shown on their own, would otherwise keep it running, the
    // popup until the read-out ends. A settings window that is flashing
    // the keyboard stays until the transfer is over.
    GetKeyboardDataProgress::instance()->stopProgress();
    if (m_settingWindow && !isFirmwareUpdating())
        m_settingWindow->close();
}

// --- dragging -----------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    m_dragging = event->button() == Qt::LeftButton && event->pos().y() < kDragBandPx;
    if (m_dragging) {
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton) && event->pos().y() < kDragBandPx) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}
