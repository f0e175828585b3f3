// What every page is given: the application-wide values, the board and the user services.
#pragma once

class CQVApp;
class EvalBoard;
class UiServices;

struct PageContext {
    CQVApp& app;
    EvalBoard& board;
    UiServices& ui;
};
