// Scenes of the colour widgets, the static-colour buttons and the key-depth
// bar.

#include "Gallery.h"

#include "ColorWheel.h"
#include "PressProgressBar.h"
#include "StaticColorBtn.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

// Returns a panel without a parent, so the caller owns it.
QWidget *colourPanel()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("colourPanel"));
    // Selecting by object name keeps the background from spreading to the widgets placed on the
    // panel.
    w->setStyleSheet(QStringLiteral("QWidget#colourPanel{background:rgb(245, 247, 250);}"));
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-size:11px;color:#555;"));
    return label;
}

void wheels()
{
    QWidget *sheet = colourPanel();
    auto *grid = new QGridLayout(sheet);
    // The invalid colour of the first entry marks a wheel that never gets setColor() and so shows
    // its initial state.
    const QList<QPair<QString, QColor>> colours{
        {QStringLiteral("new wheel"), QColor()},
        {QStringLiteral("red"), QColor(255, 0, 0)},
        {QStringLiteral("236,44,100"), QColor(236, 44, 100)},
        {QStringLiteral("hsv 60,40,240"), QColor::fromHsv(60, 40, 240)},
        {QStringLiteral("grey 128"), QColor(128, 128, 128)},
        {QStringLiteral("hsv 180,255,40"), QColor::fromHsv(180, 255, 40)}};
    int i = 0;
    for (const auto &entry : colours) {
        auto *wheel = new ColorWheel;
        wheel->setFixedSize(200, 200);
        if (entry.second.isValid())
            wheel->setColor(entry.second);
        // Each wheel takes two grid rows, its caption in the lower one: the fifth (i = 4) goes to
        // row 2, column 1, with its caption in row 3.
        grid->addWidget(wheel, (i / 3) * 2, i % 3);
        grid->addWidget(caption(entry.first), (i / 3) * 2 + 1, i % 3, Qt::AlignHCenter);
        ++i;
    }
    auto *wide = new ColorWheel;
    wide->setFixedSize(300, 160);
    wide->setStyleSheet(QStringLiteral("background:white;"));
    wide->setColor(QColor(52, 108, 156));
    // Six wheels with captions fill rows 0 to 3, so the wide one starts at row 4 and spans two
    // columns.
    grid->addWidget(wide, 4, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("300 x 160 on white, 52,108,156")), 5, 0, 1, 2, Qt::AlignHCenter);
    gallery::save(sheet, QStringLiteral("colorwheel"));
}

void depthBars()
{
    QWidget *sheet = colourPanel();
    // Both rules have the same selector, so the one appended later wins and the panel turns white.
    sheet->setStyleSheet(sheet->styleSheet() + QStringLiteral("QWidget#colourPanel{background:white;}"));
    auto *grid = new QGridLayout(sheet);
    struct Scene {
        const char *text;
        // The limit is in micrometres while the value beside it is in millimetres: 4000 and 4.0
        // describe a full bar.
        quint16 maxUm;
        double mm;
        bool reached;
    };
    const Scene scenes[] = {{"empty", 4000, 0.0, false},
                            {"2.0 mm", 4000, 2.0, false},
                            {"4.0 mm, reached", 4000, 4.0, true},
                            {"3.5 mm max, 1.25 mm reached", 3500, 1.25, true}};
    int column = 0;
    for (const Scene &scene : scenes) {
        auto *bar = new PressProgressBar;
        bar->setMaxTravel(scene.maxUm);
        bar->setValue(scene.mm, scene.reached);
        grid->addWidget(bar, 0, column, Qt::AlignTop);
        grid->addWidget(caption(QString::fromLatin1(scene.text)), 1, column, Qt::AlignHCenter);
        ++column;
    }
    gallery::save(sheet, QStringLiteral("pressprogressbar"));
}

// The lighting page's name of static colour `index` (0 to 6).
QString colourName(int index)
{
    static const char *const names[] = {"颜色1", "颜色2", "颜色3", "颜色4", "颜色5", "颜色6", "颜色7"};
    // Looked up on each call, so the name follows the language of the current pass; without a
    // translation Qt returns the Chinese source text.
    return QCoreApplication::translate("ColorConfigWgt", names[index]);
}

// The static-colour buttons of the lighting page: coloured (the last one
// white), new, and with the pointer over the swatch.
void staticButtons()
{
    QWidget *sheet = colourPanel();
    auto *grid = new QGridLayout(sheet);
    grid->setAlignment(Qt::AlignCenter);
    grid->setSpacing(20);
    const QColor colours[] = {QColor(255, 0, 0),    QColor(0, 255, 0),   QColor(0, 0, 255),
                              QColor(255, 255, 0),  QColor(0, 255, 255), QColor(255, 0, 255),
                              QColor(255, 255, 255)};
    for (int i = 0; i < 8; ++i) {
        auto *button = new StaticColorBtn;
        button->setObjectName(QStringLiteral("RGBSetBtn2"));
        button->setFixedSize(100, 40);
        button->setCheckable(true);
        button->setIndex(i);
        // The check also guards the array: colours has seven entries, and the eighth button, i =
        // 7, has none and hides its edit control instead.
        if (i < 7) {
            button->setLabelText(colourName(i));
            button->setColor(colours[i].red(), colours[i].green(), colours[i].blue());
        } else {
            button->setLabelText(QCoreApplication::translate("ColorConfigWgt", "彩色"));
            button->setEditHidden(true);
        }
        // Just the second button is checked, so that both states appear in one picture.
        button->setChecked(i == 1);
        grid->addWidget(button, i / 3, i % 3);
    }
    // A new button, and one whose swatch is under the pointer.
    auto *fresh = new StaticColorBtn;
    // Same object name and size as the buttons above, so that a style rule for that name applies
    // here as well.
    fresh->setObjectName(QStringLiteral("RGBSetBtn2"));
    fresh->setFixedSize(100, 40);
    fresh->setLabelText(colourName(0));
    // The loop's last button went to row 2, column 1 (7 / 3 and 7 % 3), so this is the next free
    // cell.
    grid->addWidget(fresh, 2, 2);
    auto *hovered = new StaticColorBtn;
    hovered->setObjectName(QStringLiteral("RGBSetBtn2"));
    hovered->setFixedSize(100, 40);
    hovered->setLabelText(colourName(1));
    hovered->setColor(236, 44, 100);
    // Set by hand because no real pointer is over the swatch; Qt reports a widget with this
    // attribute as being under the mouse.
    hovered->findChild<QToolButton *>()->setAttribute(Qt::WA_UnderMouse);
    grid->addWidget(hovered, 3, 0);
    gallery::save(sheet, QStringLiteral("staticcolorbtn"));

    // The colour dialog its swatch opens, closed again.
    QTimer::singleShot(100, [] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            gallery::save(dialog, QStringLiteral("colourdialog"));
            // Ends the dialog's event loop, which lets the click below return; otherwise the scene
            // would wait there for a user.
            dialog->close();
        }
    });
    hovered->findChild<QToolButton *>()->click();
    // Not before the click has returned, since the clicked swatch belongs to this panel; the
    // layout made the buttons its children, so they go with it.
    delete sheet;
}

} // namespace

void galleryColour()
{
    wheels();
    depthBars();
}

// Runs once because the captions of these pictures are fixed texts that are not translated.
static const gallery::Scene s_colourScene("colour", galleryColour, gallery::Pass::Once);
// Kept apart from the scene above because its button labels are translated, so it needs the
// default pass for each language.
static const gallery::Scene s_staticColoursScene("staticcolours", staticButtons);
