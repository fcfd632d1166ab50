#pragma once

#include "KeyboardViewLinks.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QVector>

#include <memory>

class KeyboardBaseWgt;
class KeyboardState;
class QWidget;

// The keyboard views of every model: four per model, for Fn layers 0-3, over
// one key state of the model. A model's state and views are built the first
// time they are asked for and kept; only the state and views of the shown
// model are connected to the hub, the keyboard and the profiles. Views that
// no widget took as a child are deleted with the factory, which must outlive
// the others.
class KeyboardViewFactory
{
public:
    static constexpr int LayerCount = 4;

    explicit KeyboardViewFactory(const KeyboardViewLinks &links = {});
    ~KeyboardViewFactory();
    KeyboardViewFactory(const KeyboardViewFactory &) = delete;
    KeyboardViewFactory &operator=(const KeyboardViewFactory &) = delete;

    // Every model id with a layout class, ascending.
    static const QVector<int> &modelIds();
    static bool hasLayout(int model);
    // A new view of the model's layout class; nullptr for an id without one.
    static KeyboardBaseWgt *createView(int model, QWidget *parent = nullptr,
                                       const KeyboardViewLinks &links = {});

    // The model's views in layer order, built (disconnected) on first call;
    // empty for an id without a layout.
    QList<KeyboardBaseWgt *> views(int model);
    // The model's key state; null until its views are built.
    KeyboardState *state(int model) const;
    bool isBuilt(int model) const { return m_views.contains(model); }

    // Makes the model the shown one: the views of the model shown before are
    // disconnected, then the model's own connected. Returns its views; an id
    // without a layout changes nothing and gives an empty list.
    QList<KeyboardBaseWgt *> show(int model);
    // -1 until a model is shown.
    int shownModel() const { return m_shownModel; }

private:
    struct Model {
        std::shared_ptr<KeyboardState> state;
        QList<QPointer<KeyboardBaseWgt>> views;
    };
    void setModelConnected(int model, bool connected);

    KeyboardViewLinks m_links;
    QMap<int, Model> m_views;
    int m_shownModel = -1;
};
