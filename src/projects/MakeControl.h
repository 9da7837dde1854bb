#pragma once

#include <QLatin1String>
#include <QWidget>

#include <utility>

// Creates a control of the forms: a child of parent, kept in member, whose object name
// is the member's name.
template <typename W, typename... Args> W *makeControl(QWidget *parent, W *&member, const char *name, Args &&...args)
{
    member = new W(std::forward<Args>(args)..., parent);
    member->setObjectName(QLatin1String(name));
    return member;
}

#define MAKE(parent, member, ...) makeControl(parent, member, #member __VA_OPT__(, ) __VA_ARGS__)
