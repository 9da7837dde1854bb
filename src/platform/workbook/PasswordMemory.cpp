#include "PasswordMemory.h"

#include "Workbook.h"

#include <QDir>
#include <QFileInfo>

namespace wb {

namespace {

void overwrite(QString &text)
{
    text.fill(QChar(u'\0'));
    text.clear();
}

} // namespace

PasswordMemory::~PasswordMemory()
{
    forget();
}

QString PasswordMemory::keyOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool PasswordMemory::remembers(const QString &path) const
{
    return m_passwords.count(keyOf(path)) != 0;
}

void PasswordMemory::erase(const QString &key)
{
    const auto it = m_passwords.find(key);
    if (it == m_passwords.end())
        return;
    overwrite(it->second);
    m_passwords.erase(it);
}

void PasswordMemory::forget()
{
    for (auto &[key, password] : m_passwords)
        overwrite(password);
    m_passwords.clear();
}

bool PasswordMemory::open(Workbook &xls, const QString &path, const Asker &ask, Error *error)
{
    const QString key = keyOf(path);
    const auto known = m_passwords.find(key);
    if (known != m_passwords.end()) {
        const QString remembered = known->second;
        xls.setPasswordProvider([remembered](QString *password) {
            *password = remembered;
            return true;
        });
        Error first;
        const bool opened = xls.open(path, &first);
        xls.setPasswordProvider(ask);
        if (opened || first.code != ErrorCode::WrongPassword) {
            if (error)
                *error = first;
            return opened;
        }
        // The file now has another password: it is asked for below.
        erase(key);
    }
    QString typed;
    bool asked = false;
    xls.setPasswordProvider([&](QString *password) {
        if (!ask || !ask(password))
            return false;
        typed = *password;
        asked = true;
        return true;
    });
    const bool opened = xls.open(path, error);
    xls.setPasswordProvider(ask);
    if (opened && asked)
        m_passwords[key] = typed;
    overwrite(typed);
    return opened;
}

} // namespace wb
