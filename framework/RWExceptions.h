#pragma once

#include <QString>
#include <stdexcept>

// Base of the program's own exceptions; carries the German message for the user.
class ERWError : public std::runtime_error
{
public:
    explicit ERWError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// A fault in the program itself: a missing ident field, a missing query parameter,
// a dataset of the wrong class.
class EProgrammingError : public ERWError
{
public:
    using ERWError::ERWError;
};

// Cancels a command after the user has already been told why (a veto);
// the command level swallows it without a second message.
class ESilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
