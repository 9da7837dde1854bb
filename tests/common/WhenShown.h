#pragma once

// Drives a modal window of the program from a test: the action runs once the window
// of the given object name has been shown and its event loop runs, so the test acts
// on the real widgets of a dialog opened in the middle of a command. A window that
// the action leaves open is rejected afterwards, so a failing check cannot leave a
// modal loop waiting.

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class WhenShown : public QObject
{
public:
    static void run(const QString &objectName, std::function<void(QWidget *)> action)
    {
        auto *watch = new WhenShown(objectName, std::move(action));
        waiting().append(watch);
        qApp->installEventFilter(watch);
    }

    // Drops the actions whose window never came; returns how many there were.
    static int discardWaiting()
    {
        const int count = int(waiting().size());
        qDeleteAll(waiting());
        waiting().clear();
        return count;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || watched->objectName() != m_name
            || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        qApp->removeEventFilter(this);
        waiting().removeOne(this);
        QPointer<QWidget> window = static_cast<QWidget *>(watched);
        QMetaObject::invokeMethod(
            this,
            [this, window] {
                if (window)
                    m_action(window);
                if (auto *dialog = qobject_cast<QDialog *>(window.data()); dialog && dialog->isVisible())
                    dialog->reject();
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    WhenShown(const QString &name, std::function<void(QWidget *)> action)
        : m_name(name)
        , m_action(std::move(action))
    {
    }

    static QList<WhenShown *> &waiting()
    {
        static QList<WhenShown *> list;
        return list;
    }

    QString m_name;
    std::function<void(QWidget *)> m_action;
};
