// The key picker's four tabs in Chinese and English, the picker as the set
// windows show it, and the key slots that take its drags.

#include "Gallery.h"

#include "KeyChooseWgt.h"
#include "KeyDragBtn.h"
#include "KeyType.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Hands back the panel and, through `picker`, the picker inside it. The layout makes the picker a
// child of the panel, so callers delete only the panel and must not use `picker` after that.
QWidget *pickerOnPanel(KeyChooseWgt *&picker)
{
    QWidget *back = gallery::panel();
    auto *layout = new QHBoxLayout(back);
    layout->setContentsMargins(0, 0, 0, 0);
    picker = new KeyChooseWgt;
    layout->addWidget(picker);
    return back;
}

void tabs()
{
    // Indexed by the page value itself, so the pages have to run from 0 to 3 in this order: page 2
    // is saved as "picker-light". A page added to the range needs a name here too.
    static const char *const names[] = {"basic", "extended", "light", "control"};
    KeyChooseWgt *picker = nullptr;
    QWidget *back = pickerOnPanel(picker);
    for (int page = KeyChooseWgt::BasicPage; page <= KeyChooseWgt::ControlPage; ++page) {
        picker->menuButton(KeyChooseWgt::Page(page))->click();
        gallery::save(back, QStringLiteral("picker-%1").arg(QLatin1String(names[page])));
    }
    delete back;
}

void setWindowPicker()
{
    KeyChooseWgt *picker = nullptr;
    QWidget *back = pickerOnPanel(picker);
    picker->hideExtraPages();
    gallery::save(back, QStringLiteral("picker-setwindow"));
    delete back;
}

// The pictures that follow the pointer during a drag, all 36 px high.
void dragPictures()
{
    KeyChooseWgt *picker = nullptr;
    QWidget *back = pickerOnPanel(picker);
    // Shown and given time before any pixmap is taken, because the layout gives the keys their
    // sizes only once the panel is shown.
    back->show();
    gallery::settle();
    QWidget *sheet = gallery::panel(QStringLiteral("white"));
    auto *row = new QHBoxLayout(sheet);
    // The labels set the order of the pictures, not the order of the buttons. A label that matches
    // no key's text is skipped silently, so a renamed key just drops out of the sheet.
    for (const char *label : {"Esc", "Backspace", "SpaceBar", "Num+", "R-Enter", "Num0"}) {
        for (QAbstractButton *key : picker->keyGroup(KeyChooseWgt::BasicPage)->buttons()) {
            if (key->text() == QLatin1String(label)) {
                auto *picture = new QLabel;
                picture->setPixmap(KeyChooseWgt::dragPixmap(key));
                row->addWidget(picture);
            }
        }
    }
    gallery::save(sheet, QStringLiteral("picker-dragpixmap"));
    delete sheet;
    delete back;
}

void keySlots()
{
    QWidget *back = gallery::panel(QStringLiteral("white"));
    auto *row = new QHBoxLayout(back);
    struct Slot {
        QSize size;
        int keyType;
        bool styled;
    };
    // Empty and filled slots in three sizes, the two wide ones without the slot style sheet. 51 is
    // A, 63 L-Shift and 79 the space bar.
    const Slot cases[] = {{{50, 50}, KeyNone, true}, {{50, 50}, 51, true},   {{60, 60}, 63, true},
                          {{60, 60}, 46, true},      {{120, 60}, 79, false}, {{120, 60}, KeyNone, false}};
    for (const Slot &s : cases) {
        auto *slot = new KeyDragBtn;
        slot->setFixedSize(s.size);
        if (s.styled)
            slot->setStyleSheet(KeyDragBtn::slotStyleSheet());
        slot->setKeyType(s.keyType);
        row->addWidget(slot);
    }
    gallery::save(back, QStringLiteral("keydragbtn"));
    delete back;
}

} // namespace

void galleryPicker()
{
    tabs();
    setWindowPicker();
}

void galleryPickerPictures()
{
    dragPictures();
    keySlots();
}

static const gallery::Scene s_pickerScene("picker", galleryPicker);
// Drawn in a single pass, so its pictures carry no language suffix: "picker-dragpixmap", not
// "picker-dragpixmap-zh".
static const gallery::Scene s_pickerPicturesScene("pickerpictures", galleryPickerPictures, gallery::Pass::Once);
