#pragma once

#include "GlobalState.h"
#include "KeyboardBtn.h"
#include "KeyboardViewLinks.h"
#include "RecordingModel.h"
#include "TestKeyboardWgt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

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
