#pragma once

#include "scoring/ScoreRows.h"

#include <initializer_list>

// Small builders for the rows of the score tests.

inline CompetitionSheetRow sheet(int id)
{
    CompetitionSheetRow row;
    row.BEWERTUNGSBOGEN_ID = id;
    return row;
}

inline JudgeRow judgeAt(int position)
{
    JudgeRow judge;
    judge.RICHTER = position;
    return judge;
}

// Marks of one column: column(judge, v, {m1, m2, ...}) sets NOTE1v, NOTE2v, ...
inline void column(JudgeRow& judge, int v, std::initializer_list<double> marks)
{
    int e = 1;
    for (double m : marks)
        judge.setNOTE(e++, v, m);
}
