#pragma once

#include "NamedWidget.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRect>

// The pieces the preferences window and the colour dialog are built of.

// A named control at its place on the form.
template <typename T> T *placed(const char *name, QWidget *parent, const QRect &geometry)
{
    T *w = named<T>(name, parent);
    w->setGeometry(geometry);
    return w;
}

// A key that Enter does not press: Enter belongs to the edit that has the focus.
inline QPushButton *placedButton(const char *name, QWidget *parent, const QRect &geometry)
{
    auto *b = placed<QPushButton>(name, parent, geometry);
    b->setAutoDefault(false);
    return b;
}

// The band along the top of a dialog, 65 high: its title in large type at (24, 24)
// and the program's icon at (logoX, 8).
inline QWidget *TitleBand(QWidget *form, int width, int logoX, QLabel *&title, QLabel *&logo)
{
    auto *band = placed<QWidget>("PanelTop", form, { 0, 0, width, 65 });
    title = placed<QLabel>("LabelTitle", band, { 24, 24, logoX - 24 - 16, 24 });
    title->setTextFormat(Qt::RichText);
    QFont f = title->font();
    f.setPointSize(14);
    title->setFont(f);
    logo = placed<QLabel>("ImageLogo", band, { logoX, 8, 32, 32 });
    logo->setPixmap(QIcon(QStringLiteral(":/icons/quindro.svg")).pixmap(32, 32));
    return band;
}
