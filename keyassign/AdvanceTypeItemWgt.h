#pragma once

#include <QToolButton>

class QLabel;

// One entry of the advanced-type list: a title above a wrapped description.
// Its look comes from the list's style sheet, shared by all entries.
class AdvanceTypeItemWgt : public QToolButton
{
    Q_OBJECT

public:
    explicit AdvanceTypeItemWgt(QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &description);

    QLabel *titleLabel = nullptr;
    QLabel *descLabel = nullptr;
};
