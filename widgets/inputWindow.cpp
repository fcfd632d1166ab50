/*
 * Shows a small fixed-size dialog that writes the typed name straight into a string the caller
 * owns. Both buttons end in close(), so the outcome has to be read from that string and not from
 * the dialog's result code.
 */
#include "inputWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Keeps only the pointer, so the string must still exist when OK is clicked; with null the name is
// dropped.
inputWindow::inputWindow(QString *result, QWidget *parent)
    : QDialog(parent)
    , m_result(result)
{
    setWindowTitle(tr("保存配置"));
    setFixedSize(300, 100);
    setStyleSheet(QStringLiteral("QDialog { border-radius: 10px; }"));

    auto *label = new QLabel(tr("请输入配置名称："), this);
    m_edit = new QLineEdit(this);
    // No punctuation at all: the name becomes a file name.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\p{P}]+")), m_edit));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(label);
    nameRow->addWidget(m_edit);

    auto *submit = new QPushButton(tr("确定"), this);
    auto *cancel = new QPushButton(tr("取消"), this);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(submit);
    buttonRow->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(nameRow);
    layout->addLayout(buttonRow);

    connect(submit, &QPushButton::clicked, this, &inputWindow::onSubmitClicked);
    connect(cancel, &QPushButton::clicked, this, &inputWindow::onCancelClicked);
}

void inputWindow::onSubmitClicked()
{
    // An empty edit writes an empty string.
    if (m_result)
        *m_result = m_edit->text();
    close();
}

void inputWindow::onCancelClicked() { close(); }
