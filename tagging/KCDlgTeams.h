#pragma once

#include "KCDlgSituationen.h"

// "Teams": the teams matches and tags refer to. A team still in use is not deleted;
// the table tells the user why.
class TDlgTeams : public TDlgLookupList
{
    Q_OBJECT

public:
    explicit TDlgTeams(QWidget *pOwner = nullptr);
};
