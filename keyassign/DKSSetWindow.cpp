/*
 * Edits a DKS binding: a row of travel points on top and, below it, rows that pair a key slot with
 * a strip of action cells. The widgets themselves hold the edited values; getDKSInfo collects them
 * into a record, and loadBindInfo spreads a record over them. setKeyInfo has to come before
 * loadBindInfo, because it puts the key itself into the first slot and would overwrite a loaded
 * one. The first and last points are set together through a popup.
 */
#include "DKSSetWindow.h"

#include "DKSSetWgt.h"
#include "KeyAssignLog.h"
#include "KeyDragBtn.h"
#include "KeyboardAction.h"
#include "SessionState.h"
#include "TouchDisModifyWindow.h"
#include "TravelEntryRow.h"
#include "TravelUnits.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace {

// The travel is kept as a number in this property of the point's button, so reading it back never
// depends on parsing the label.
const char kValueProperty[] = "Value";
// Wide enough for "1.405mm" in any font, and still 100 px apart.
constexpr int kPointWidth = 60;

struct PointLook {
    const char *tip;
    const char *icon;
};

// Indexed by point id. The macro only marks the texts for translation; addPoint looks them up with
// tr() in this same context.
const PointLook kPointLooks[DKSSetWindow::kPoints] = {
    {QT_TRANSLATE_NOOP("DKSSetWindow", "按键起点"), ":/Resource/Icon/PressDownload.png"},
    {QT_TRANSLATE_NOOP("DKSSetWindow", "按键触底"), ":/Resource/Icon/PressDownload.png"},
    {QT_TRANSLATE_NOOP("DKSSetWindow", "按键触底时松开"), ":/Resource/Icon/ReleaseUp.png"},
    {QT_TRANSLATE_NOOP("DKSSetWindow", "完全松开按键"), ":/Resource/Icon/ReleaseUp.png"},
};

// The 'g' format drops trailing zeros, giving "1.5mm" and "1.405mm".
QString pointText(double mm) { return QStringLiteral("%1mm").arg(mm, 0, 'g'); }

// Within the keyboard's travel range, on whole micrometres.
double clampTravel(double mm)
{
    // Comparing whole micrometres keeps floating-point noise from pushing a value at a limit
    // outside it. With limits of 0.1 and 3.4 mm, for instance, 3.5 becomes 3500, is held at 3400
    // and returns as 3.4.
    return umToMm(std::clamp(mmToUm(mm), mmToUm(getMinTouchDis()), mmToUm(getMaxTouchDis())));
}

} // namespace

DKSSetWindow::DKSSetWindow(QWidget *parent, KeyboardAction *worker)
    : AdvanceKeySetWindow(parent)
{
    initUI();
    titleLabel->setText(tr("动态键程（DKS）"));
    // With this window as the context object, the connection ends when the window is destroyed.
    // The handler only logs; the points keep their values.
    connect(worker ? worker : KeyboardAction::instance(), &KeyboardAction::sigKB2PrecisionData, this,
            [](double stepMm, ushort, ushort maxUm) {
                qCDebug(lcKeyAssign) << "更新高级键精度：" << stepMm << maxUm;
            });
}

QWidget *DKSSetWindow::initPointRow()
{
    pointBtnGroup = new QButtonGroup(this);
    bindBtnGroup = new QButtonGroup(this);
    auto *row = new QWidget;
    row->setFixedWidth(360);

    const double max = getMaxTouchDis();
    // Starting values for a new binding: the outer points share the default travel and the inner
    // two sit at the deepest one. loadBindInfo replaces them for an existing binding.
    const double values[kPoints] = {kDefaultTravelMm, max, max, kDefaultTravelMm};
    qCDebug(lcKeyAssign) << "DKS:" << values[0] << values[1] << values[2] << values[3];

    // Each point stands centred over its circle, 100 px apart.
    auto *layout = new QHBoxLayout(row);
    for (int id = 0; id < kPoints; ++id)
        layout->addWidget(addPoint(id, values[id]));
    // The two inner points cannot be clicked, but a loaded binding still sets them through
    // setPointValue.
    pointBtnGroup->button(1)->setEnabled(false);
    pointBtnGroup->button(2)->setEnabled(false);
    // A 60 px button and a 40 px gap make the 100 px step. Four buttons and three gaps fill the
    // 360 px row exactly, so the first centre falls at x = 30, as in DKSSetWgt.
    layout->setSpacing(100 - kPointWidth);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(pointBtnGroup, &QButtonGroup::idClicked, this, &DKSSetWindow::onTopBtnClicked);
    return row;
}

QToolButton *DKSSetWindow::addPoint(int id, double mm)
{
    auto *point = new QToolButton;
    point->setStyleSheet(
        QStringLiteral("QToolButton{background:transparent;border:none;color:#666666;font-size:12px;}"));
    point->setFixedSize(kPointWidth, 40);
    point->setIconSize(QSize(25, 25));
    point->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    point->setIcon(QIcon(QLatin1String(kPointLooks[id].icon)));
    point->setToolTip(tr(kPointLooks[id].tip));
    pointBtnGroup->addButton(point, id);
    // Comes after addButton, because setPointValue finds the button through the group by its id.
    setPointValue(id, mm);
    return point;
}

void DKSSetWindow::initUI()
{
    auto *grid = new QGridLayout(centerWgt);
    // initPointRow also creates bindBtnGroup, so it has to run before the loop adds slots to that
    // group.
    grid->addWidget(initPointRow(), 0, 1);
    for (int i = 0; i < kRows; ++i) {
        KeyDragBtn *slot = createSlot(50);
        bindBtnGroup->addButton(slot, i);
        grid->addWidget(slot, i + 1, 0);
        auto *cells = new DKSSetWgt;
        dksWgtList.append(cells);
        grid->addWidget(cells, i + 1, 1);
    }
    grid->setSpacing(15);
    grid->setAlignment(Qt::AlignCenter);
    grid->setContentsMargins(15, 25, 15, 25);
}

double DKSSetWindow::pointValue(int id) const
{
    return pointBtnGroup->button(id)->property(kValueProperty).toDouble();
}

// Every change of a travel goes through here, so property and label agree and the value stays
// within the keyboard's range.
void DKSSetWindow::setPointValue(int id, double mm)
{
    const double travel = clampTravel(mm);
    QAbstractButton *point = pointBtnGroup->button(id);
    point->setProperty(kValueProperty, travel);
    point->setText(pointText(travel));
}

void DKSSetWindow::setKeyInfo(KeyInfo info)
{
    AdvanceKeySetWindow::setKeyInfo(info);
    // A new binding starts with the key sending itself from the first slot.
    slotAt(bindBtnGroup, 0)->setKeyType(info.keyType);
}

void DKSSetWindow::loadBindInfo(KeyInfo info)
{
    const DKSInfo &dks = info.dksInfo;
    // Each list may be shorter or longer than the window has places. Two travels set points 0 and
    // 1 and leave 2 and 3 as they were; surplus entries are ignored.
    for (int j = 0; j < std::min<int>(kPoints, dks.touchDis.size()); ++j)
        setPointValue(j, dks.touchDis.at(j));
    for (int i = 0; i < std::min<int>(kRows, dks.bindKey.size()); ++i)
        slotAt(bindBtnGroup, i)->setKeyType(dks.bindKey.at(i));
    for (int j = 0; j < std::min<int>(kRows, dks.triggerValue.size()); ++j)
        dksWgtList.at(j)->setActionText(dks.triggerValue.at(j));
}

// Returns full lists whatever was loaded, with empty slots and unlit cells included. The travels
// are the clamped ones, so a record that was out of range comes back changed.
DKSInfo DKSSetWindow::getDKSInfo() const
{
    DKSInfo dks;
    dks.key = keyInfo.firstType;
    for (int j = 0; j < kPoints; ++j)
        dks.touchDis.append(pointValue(j));
    for (int i = 0; i < kRows; ++i) {
        dks.bindKey.append(slotAt(bindBtnGroup, i)->keyType());
        dks.triggerValue.append(dksWgtList.at(i)->actionText());
    }
    return dks;
}

void DKSSetWindow::onTopBtnClicked(int btnId)
{
    if (btnId != 0 && btnId != 3)
        return;
    // Either outer point opens the popup at the value of point 0, since committing gives both the
    // same travel.
    const double x = pointValue(0);
    // A closed popup is kept until the next click and replaced here. Each popup gets its own
    // connection, so a commit is handled once.
    delete touchDisWindow.data();
    // A child, so that it goes with the window.
    touchDisWindow = new TouchDisModifyWindow(this);
    touchDisWindow->travelRow->setIndex(touchDisToIndex(x));
    connect(touchDisWindow, &PopWindow::sigCommit, this, [this] {
        const double t = touchDisWindow->travelRow->travelMm();
        setPointValue(0, t);
        setPointValue(3, t);
    });
    // Position, index and connection are all set beforehand, because exec() does not return until
    // the popup closes.
    touchDisWindow->move(mapToGlobal(QPoint(80, 60)));
    touchDisWindow->exec();
}

// Leaving the window drops it like Cancel, unless the popup took the focus.
bool DKSSetWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        // Opening the popup deactivates this window too, and without this test it would hide
        // behind its own popup. Visibility is checked as well as existence because a closed popup
        // lives on until the next click.
        if (touchDisWindow && touchDisWindow->isVisible())
            event->accept();
        else
            hide();
    }
    return AdvanceKeySetWindow::eventFilter(watched, event);
}
