// The terminal screen over ncurses: the cells are shown with colour pairs (or bold and
// reverse video on a monochrome terminal), the code page 437 line characters with the
// terminal's line-drawing set, and keys come back as PC key codes.
#include <curses.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/screen.h"
#include "platform/system.h"

namespace ktb {
namespace {

// Text-mode colour order -> curses colour numbers.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool g_terminalInUse = false;  // ncurses drives one terminal per process

chtype LineCharacter(uint8_t ch) {
  switch (ch) {
    case cp437::kHorizontal: case cp437::kDoubleHorizontal: return ACS_HLINE;
    case cp437::kVertical: case cp437::kDoubleVertical: return ACS_VLINE;
    case cp437::kTopLeft: case cp437::kDoubleTopLeft: return ACS_ULCORNER;
    case cp437::kTopRight: case cp437::kDoubleTopRight: return ACS_URCORNER;
    case cp437::kBottomLeft: case cp437::kDoubleBottomLeft: return ACS_LLCORNER;
    case cp437::kBottomRight: case cp437::kDoubleBottomRight: return ACS_LRCORNER;
    case cp437::kTeeDown: return ACS_TTEE;
    case cp437::kTeeUp: return ACS_BTEE;
    case cp437::kTeeRight: return ACS_LTEE;
    case cp437::kTeeLeft: return ACS_RTEE;
    case cp437::kCross: return ACS_PLUS;
    case cp437::kLightShade: case cp437::kMediumShade: case cp437::kDarkShade:
      return ACS_CKBOARD;
    case cp437::kFullBlock: return ACS_BLOCK;
    default: break;
  }
  if (ch >= 32 && ch < 127) return ch;
  // Other code page bytes have no portable form on a narrow terminal.
  return ch < 32 ? ' ' : '?';
}

int PcKey(int key) {
  switch (key) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_HOME: return kKeyHome;
    case KEY_END: return kKeyEnd;
    case KEY_PPAGE: return kKeyPgUp;
    case KEY_NPAGE: return kKeyPgDn;
    case KEY_IC: return kKeyIns;
    case KEY_DC: return kKeyDel;
    case KEY_BTAB: return kKeyShiftTab;
    case KEY_BACKSPACE: case 127: return kKeyBackspace;
    case KEY_ENTER: case '\n': return kKeyEnter;
    default: break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return kKeyF1 + (key - KEY_F(1));
  if (key >= 0 && key <= 255) return key;
  return kKeyNone;
}

class NcursesScreen : public Screen {
 public:
  NcursesScreen(SCREEN* term) : term_(term) {
    g_terminalInUse = true;
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors() && start_color() == OK) {
      color_ = true;
      for (int back = 0; back < 8; ++back)
        for (int fore = 0; fore < 8; ++fore)
          init_pair(static_cast<short>(1 + back * 8 + fore), kCursesColor[fore], kCursesColor[back]);
    }
  }
  ~NcursesScreen() override {
    curs_set(1);
    endwin();
    delscreen(term_);
    g_terminalInUse = false;
  }

  void Refresh() override {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) {
        Cell c = At(col, row);
        mvaddch(row - 1, col - 1, LineCharacter(c.ch) | Attributes(c.attr));
      }
    switch (cursorShape()) {
      case CursorShape::kHidden: curs_set(0); break;
      case CursorShape::kNormal: curs_set(1); break;
      case CursorShape::kBlock: curs_set(2); break;
    }
    move(cursorRow() - 1, cursorColumn() - 1);
    refresh();
  }

  bool KeyWaiting() override {
    nodelay(stdscr, TRUE);
    int key = getch();
    nodelay(stdscr, FALSE);
    if (key == ERR) return false;
    ungetch(key);
    return true;
  }

  int ReadKey() override {
    int key = getch();
    return key == ERR ? kKeyNone : PcKey(key);
  }

  void Suspend() override {
    def_prog_mode();
    endwin();
  }
  void Resume() override {
    reset_prog_mode();
    clearok(curscr, TRUE);
    Refresh();
  }

  void Beep() override { beep(); }
  void Pause(int milliseconds) override { napms(milliseconds); }
  bool monochrome() const override { return !color_; }
  int visibleColumns() const override { return COLS; }
  int visibleRows() const override { return LINES; }

 private:
  chtype Attributes(uint8_t attr) const {
    const int fore = AttrFore(attr), back = AttrBack(attr) & 7;
    chtype a = (fore & 8) ? A_BOLD : A_NORMAL;
    if (color_) return a | COLOR_PAIR(1 + back * 8 + (fore & 7));
    // Monochrome: light on dark is normal, anything on a light background is reversed.
    return back != 0 ? (a | A_REVERSE) : a;
  }

  SCREEN* term_;
  bool color_ = false;
};

bool TerminalUsable() {
  if (!StdoutIsTerminal() || !isatty(STDIN_FILENO)) return false;
  const std::string term = GetEnv("TERM");
  return !term.empty() && term != "dumb";
}

}  // namespace

std::unique_ptr<Screen> OpenTerminalScreen() {
  if (g_terminalInUse || !TerminalUsable()) return nullptr;
  SCREEN* term = newterm(nullptr, stdout, stdin);
  if (term == nullptr) return nullptr;
  set_term(term);
  return std::make_unique<NcursesScreen>(term);
}

}  // namespace ktb
