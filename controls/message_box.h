#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QTextEdit;

// A box with an icon, a text and one OK button, for every message the program shows.
//
// Unlike QMessageBox it shows its text exactly as given, never as markup: messages name what the
// user typed. A line without a space wraps at any character, and a text taller than the screen
// scrolls, so that every message stays wholly readable, however long the text it names.
//
// Its font is the application's font for the class "MessageBox" (QApplication::setFont), so that
// the program decides once in which typeface its boxes speak.
class MessageBox : public QDialog
{
    Q_OBJECT

public:
    MessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
               QWidget *parent = nullptr);

    [[nodiscard]] QMessageBox::Icon icon() const { return m_icon; }
    [[nodiscard]] QString text() const;
    // The part of the box that shows the text, for those who check what it shows.
    [[nodiscard]] QTextEdit *textView() const { return m_textView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitTextToScreen();

    QMessageBox::Icon m_icon;
    QTextEdit *m_textView;
};
