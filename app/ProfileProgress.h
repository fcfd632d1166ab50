#pragma once

#include <QString>

// What applying a profile reports while its sections go out; the send
// progress popup implements it, tests record it.
class ProfileProgress
{
public:
    virtual ~ProfileProgress() = default;
    virtual void setText(const QString &text) = 0;
    virtual void setValue(int value) = 0;
    // A last word that is no plain "done" (a failure, nothing sent): kept on
    // screen long enough to read.
    virtual void finishWithMessage(const QString &text) { setText(text); }
};
