#pragma once

#include "GlobalState.h"
#include "KeyboardBtn.h"
#include "KeyboardState.h"
#include "KeyboardViewLinks.h"
#include "RecordingModel.h"
#include "TestKeyboardWgt.h"

#include <QApplication>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <memory>

// What a keyboard view talks to, made for one test: its own hub, profile
// manager and a data model that records what it would send.
struct ViewFixture {
    SignalObject hub;
    ProfileManager profiles;
    RecordingModel device;

    ViewFixture() { resetGlobalStateForTests(); }

    KeyboardViewLinks links() { return {KeyboardAction::instance(), &device, &profiles, &hub}; }

    std::unique_ptr<TestKeyboardWgt> shownView(int layer = 0)
    {
        auto view = std::make_unique<TestKeyboardWgt>(nullptr, links());
        view->setLayerType(layer);
        view->show();
        return view;
    }
};

// The per-key parameter entries that the model turns these commands into.
inline QList<Entry> expectedKeyEntries(const QList<KeyParamCmd> &params)
{
    RecordingModel reference;
    reference.setBoardKeyParams(params);
    QList<Entry> entries;
    for (const QVariant &record : reference.commits)
        entries << keyEntries(record);
    return entries;
}

inline QList<Entry> sentKeyEntries(const RecordingModel &model)
{
    QList<Entry> entries;
    for (const QVariant &record : model.commits)
        entries << keyEntries(record);
    return entries;
}

// The four views of one model as the main window keeps them: over one key
// state, connected, in a stack that shows the current layer's view. The
// fixture must outlive it.
struct LayerViews {
    KeyboardState state;
    QStackedWidget stack;
    std::array<TestKeyboardWgt *, 4> views{};

    explicit LayerViews(ViewFixture &f)
        : state(TestKeyboardWgt::layoutPlan(), f.links())
    {
        state.setConnected(true);
        KeyboardViewLinks links = f.links();
        links.state = &state;
        for (int layer = 0; layer < 4; ++layer) {
            views[size_t(layer)] = new TestKeyboardWgt(nullptr, links);
            views[size_t(layer)]->setLayerType(layer);
            stack.addWidget(views[size_t(layer)]);
        }
        stack.show();
    }

    TestKeyboardWgt &operator[](int layer) const { return *views[size_t(layer)]; }
    KeyStateTable &table() { return state.table(); }

    void showLayer(int layer)
    {
        g_currentLayer = layer;
        stack.setCurrentIndex(layer);
    }
};

// Texts of the message boxes that open while `action` runs; each is closed
// with its OK button.
template<typename Action>
QStringList messageBoxesDuring(Action action)
{
    QStringList texts;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&texts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    action();
    return texts;
}
