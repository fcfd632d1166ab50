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
    // At least 60 px high; higher where the description wraps to a second
    // line, so no text is cut. Call once the entry wears its list's style.
    void fitHeight();

    QLabel *titleLabel = nullptr;
    QLabel *descLabel = nullptr;
};
