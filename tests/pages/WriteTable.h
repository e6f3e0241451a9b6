#pragma once
// Every write the program can send, once: what the user does, the area client's function that
// sends it, the request the host tells it by, the read that shows whether the host did it, the
// pages that send it, and the check that proves a page reads that outcome before it offers the
// action again. The completeness check compares it with the writes found in the sources
// (WriteScan.h), so a new write fails the suite until it has its row.
#include <QString>
#include <vector>

namespace writes {

// How a row is proven.
enum class Proof {
    Table,   // a scenario of the table test (tst_unknown_outcomes.cpp), each of the three ways
    Page,    // an existing whole-page check of the area, named in `check`
    Client,  // only the area client's single arrival (tst_writes_once): no page check yet
};

struct Write {
    const char *action;   // what the user does
    const char *client;   // "<file under src> <function>", as the scan finds it
    const char *request;  // path and the body key or value that tells it apart
    const char *outcome;  // the read that shows whether the host did it
    const char *pages;    // the routes or screens that send it
    Proof proof;
    const char *check;    // Table: the scenario's test function; Page: "<executable> <Class>::<function>"; Client: ""
};

const std::vector<Write> &all();

} // namespace writes
