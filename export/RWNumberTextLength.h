#pragma once

// How long a number's text is in a cell, found without building the text: sizing the
// columns of a big table would otherwise spend most of its time formatting numbers.

#include <QtGlobal>

// The length of GermanNumberText(pValue).
qsizetype GermanNumberTextLength(double pValue);
