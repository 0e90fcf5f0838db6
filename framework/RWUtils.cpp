/*
 * Small text helpers that trim both sides first, so leading and trailing white space never decides
 * a result.
 */
#include "RWUtils.h"

QString JoinNonEmpty(const QString &a, const QString &b, const QString &separator)
{
    const QString left = a.trimmed();
    const QString right = b.trimmed();
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    // Example: " a ", "b" and ", " give "a, b".
    return left + separator + right;
}

bool IsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool SameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool SameFileName(const QString &a, const QString &b)
{
    return a.trimmed() == b.trimmed();
}
