#pragma once

#include "KeyboardViewLinks.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QVector>

class KeyboardBaseWgt;
class QWidget;

// The keyboard views of every model: four per model, for Fn layers 0-3.
// A model's views are built the first time they are asked for and kept; only
// the views of the shown model are connected to the hub and the keyboard.
// Views that no widget took as a child are deleted with the factory.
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
    bool isBuilt(int model) const { return m_views.contains(model); }

    // Makes the model the shown one: the views of the model shown before are
    // disconnected, then the model's own connected. Returns its views; an id
    // without a layout changes nothing and gives an empty list.
    QList<KeyboardBaseWgt *> show(int model);
    // -1 until a model is shown.
    int shownModel() const { return m_shownModel; }

private:
    KeyboardViewLinks m_links;
    QMap<int, QList<QPointer<KeyboardBaseWgt>>> m_views;
    int m_shownModel = -1;
};
