#pragma once

#include <QMetaType>

// Icon of a toast.
enum class ToastType : int {
    Success = 0,
    Info = 1,
    Warning = 2,
    Error = 3
};

// Where a toast appears over its parent.
enum class ToastPosition : int {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    Center = 4,
    TopCenter = 5,
    BottomCenter = 6
};

Q_DECLARE_METATYPE(ToastType)
Q_DECLARE_METATYPE(ToastPosition)
