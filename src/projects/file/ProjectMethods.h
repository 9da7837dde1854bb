#pragma once

#include <QString>

#include <span>

// The project's link-tag methods and update methods: their keys (stored in the
// project file), internal codes (201-204 and 101-103), radio-button names and the
// interface-text slots of their captions and descriptions.
class ProjectMethods
{
public:
    struct Method
    {
        const char *key;
        int code;
        const char *radioName;
        int captionSlot;
        int descriptionSlot;
    };

    // In table order: CR, CREF, CA, CAEF.
    static std::span<const Method> tagMethods();
    // In table order: FAFA, TFFA, TFTF.
    static std::span<const Method> updateMethods();

    // The internal code of a key (exact comparison), 0 for an unknown key.
    static int tagCode(const QString &key);
    static int methodCode(const QString &key);
    // The key of an internal code, empty for an unknown code.
    static QString tagKey(int code);
    static QString methodKey(int code);

    // The description text (UIText 400-403 for 201-204, 397-399 for 101-103) of a
    // code; empty for any other code.
    static QString TAGDescription(int code);
    static QString MethodDescription(int code);
};
