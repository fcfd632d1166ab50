/*
 * Maps model ids to view classes and builds, on demand, the four layer views of a model over one
 * shared key state. layoutClasses is the single table behind modelIds, hasLayout and createView,
 * so a new model needs its entry there. views builds and caches, setModelConnected switches a
 * whole model, and show uses both so that the model left is disconnected before the next is
 * connected.
 */
#include "KeyboardViewFactory.h"

#include "Keyboard104Wgt.h"
#include "Keyboard21Wgt.h"
#include "Keyboard29Wgt.h"
#include "Keyboard61Wgt.h"
#include "Keyboard64Wgt.h"
#include "Keyboard66AWgt.h"
#include "Keyboard67AWgt.h"
#include "Keyboard67Wgt.h"
#include "Keyboard68AWgt.h"
#include "Keyboard68Wgt.h"
#include "Keyboard79AWgt.h"
#include "Keyboard80Wgt.h"
#include "Keyboard81AWgt.h"
#include "Keyboard81Wgt.h"
#include "Keyboard82AWgt.h"
#include "Keyboard83AWgt.h"
#include "Keyboard83Wgt.h"
#include "Keyboard84Wgt.h"
#include "Keyboard87Wgt.h"
#include "Keyboard88Wgt.h"
#include "Keyboard98AWgt.h"
#include "Keyboard98Wgt.h"
#include "Keyboard99AWgt.h"
#include "Keyboard99Wgt.h"
#include "KeyboardLayoutTables.h"
#include "KeyboardLog.h"
#include "KeyboardState.h"

#include <utility>

namespace {

using Create = KeyboardBaseWgt *(*)(QWidget *, const KeyboardViewLinks &);

// Gives every layout class a plain function of the same signature, so that the constructors can
// sit in a map as function pointers.
template<typename Layout>
KeyboardBaseWgt *create(QWidget *parent, const KeyboardViewLinks &links)
{
    return new Layout(parent, links);
}

template<typename Layout>
std::pair<int, Create> entry()
{
    return {Layout::ModelId, &create<Layout>};
}

// Built on first use and constant afterwards. QMap sorts by id, which is what makes modelIds
// ascending; two classes with the same ModelId would leave only one entry.
const QMap<int, Create> &layoutClasses()
{
    static const QMap<int, Create> classes{
        entry<Keyboard104Wgt>(), entry<Keyboard84Wgt>(),  entry<Keyboard87Wgt>(),  entry<Keyboard99Wgt>(),
        entry<Keyboard81Wgt>(),  entry<Keyboard67Wgt>(),  entry<Keyboard68Wgt>(),  entry<Keyboard29Wgt>(),
        entry<Keyboard64Wgt>(),  entry<Keyboard61Wgt>(),  entry<Keyboard88Wgt>(),  entry<Keyboard83Wgt>(),
        entry<Keyboard83AWgt>(), entry<Keyboard66AWgt>(), entry<Keyboard21Wgt>(),  entry<Keyboard67AWgt>(),
        entry<Keyboard80Wgt>(),  entry<Keyboard98Wgt>(),  entry<Keyboard81AWgt>(), entry<Keyboard68AWgt>(),
        entry<Keyboard82AWgt>(), entry<Keyboard79AWgt>(), entry<Keyboard98AWgt>(), entry<Keyboard99AWgt>(),
    };
    return classes;
}

} // namespace

KeyboardViewFactory::KeyboardViewFactory(const KeyboardViewLinks &links)
    : m_links(links)
{
}

KeyboardViewFactory::~KeyboardViewFactory()
{
    // Views destroyed elsewhere read as null here, and a view with a parent is left to that
    // parent. The factory's hold on the states ends only after this body, with m_views, which
    // matters because the views were given a plain pointer to theirs.
    for (const Model &model : qAsConst(m_views)) {
        for (const QPointer<KeyboardBaseWgt> &view : model.views) {
            if (view && !view->parent())
                delete view.data();
        }
    }
}

const QVector<int> &KeyboardViewFactory::modelIds()
{
    static const QVector<int> ids = layoutClasses().keys().toVector();
    return ids;
}

bool KeyboardViewFactory::hasLayout(int model) { return layoutClasses().contains(model); }

KeyboardBaseWgt *KeyboardViewFactory::createView(int model, QWidget *parent, const KeyboardViewLinks &links)
{
    // value() gives a null function pointer for an unknown id.
    const Create make = layoutClasses().value(model);
    return make ? make(parent, links) : nullptr;
}

QList<KeyboardBaseWgt *> KeyboardViewFactory::views(int model, QWidget *parent)
{
    QList<KeyboardBaseWgt *> list;
    if (!hasLayout(model))
        return list;
    auto it = m_views.find(model);
    if (it == m_views.end()) {
        qCDebug(lcKeyboard) << "building the views of model" << model;
        Model built;
        // The state has to exist before the views, as its address is handed to all four through
        // links.
        built.state = std::make_shared<KeyboardState>(KeyboardLayoutTables::plan(model), m_links);
        KeyboardViewLinks links = m_links;
        links.state = built.state.get();
        for (int layer = 0; layer < LayerCount; ++layer) {
            KeyboardBaseWgt *view = createView(model, parent, links);
            view->setLayerType(layer);
            view->setKeyboardModel(model);
            view->setConnect(false);
            built.views.append(view);
        }
        it = m_views.insert(model, built);
    }
    // An entry is null when its widget has been destroyed since; it keeps its place in the list,
    // so positions still match the layers.
    for (const QPointer<KeyboardBaseWgt> &view : qAsConst(it->views))
        list.append(view.data());
    return list;
}

KeyboardState *KeyboardViewFactory::state(int model) const
{
    const auto it = m_views.constFind(model);
    return it == m_views.cend() ? nullptr : it->state.get();
}

void KeyboardViewFactory::setModelConnected(int model, bool connected)
{
    for (KeyboardBaseWgt *view : views(model)) {
        if (view)
            view->setConnect(connected);
    }
    if (KeyboardState *s = state(model))
        s->setConnected(connected);
}

QList<KeyboardBaseWgt *> KeyboardViewFactory::show(int model, QWidget *parent)
{
    if (!hasLayout(model))
        return {};
    // Showing the same model again skips the disconnect, and its state ignores the repeated
    // connect. Before the first show m_shownModel is -1, which is not in the map.
    if (model != m_shownModel && m_views.contains(m_shownModel))
        setModelConnected(m_shownModel, false);
    const QList<KeyboardBaseWgt *> shown = views(model, parent);
    setModelConnected(model, true);
    m_shownModel = model;
    return shown;
}
