// The layer-0 view of every keyboard model, as the keyboard area shows it
// before a keyboard has reported its own layout.

#include "Gallery.h"

#include "GlobalState.h"
#include "KeyType.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardViewFactory.h"

#include <memory>

namespace {

void galleryLayouts()
{
    setKeyConfigPage(0);
    for (int model : KeyboardViewFactory::modelIds()) {
        const std::unique_ptr<KeyboardBaseWgt> view(KeyboardViewFactory::createView(model));
        view->setKeyboardModel(model);
        gallery::save(view.get(), QStringLiteral("layout_%1_%2")
                                      .arg(model, 2, 10, QLatin1Char('0'))
                                      .arg(QString::fromLatin1(view->metaObject()->className())));
    }
}

} // namespace

static const gallery::Scene s_layoutsScene("layouts", galleryLayouts, gallery::Pass::Once);
