#pragma once

// The filter texts of data sets: comparisons of a field with a literal or another
// field (=, <>, <, >, <=, >=), IS NULL / IS NOT NULL, joined by AND / OR / NOT and
// parentheses. Field names may be written plainly (with dots) or in brackets;
// literals are quoted texts ('it''s'), numbers, True and False. A text literal
// ending in "*" compares a prefix unless foNoPartialCompare is set.

#include "platform/db/DB.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TFilterExpression {
public:
    struct Node;
    // Raises EDatabaseError for a text that does not parse or names a missing field.
    static std::unique_ptr<TFilterExpression> Parse(const QString& text, const TDataSet& dataSet);
    ~TFilterExpression();

    // True when the record whose field values valueOf gives passes the filter.
    bool Evaluate(const std::function<QVariant(const TField*)>& valueOf,
                  TFilterOptions options) const;

private:
    TFilterExpression() = default;
    std::unique_ptr<Node> FRoot;
};
