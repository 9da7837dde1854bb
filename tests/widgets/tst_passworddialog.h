#pragma once

#include <QObject>

class TestPasswordDialog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void layout_data();
    void layout();
    void texts_data();
    void texts();
    void shortening_data();
    void shortening();
    void hookedAnswers_data();
    void hookedAnswers();
    void keys_data();
    void keys();
};
