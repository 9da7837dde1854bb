#pragma once

#include <QLabel>

// A one-line label that never cuts its text off mid-glyph: a text too long for
// it is drawn shortened, ending in "...", and its tool tip shows the whole text
// (followed by the tool tip set on the label, if any). text() always answers
// the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the label draws.
    QString DisplayedText() const;
    bool Elided() const { return DisplayedText() != text(); }
    // What its tool tip shows.
    QString ToolTipText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
