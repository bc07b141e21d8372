// The terminal screen over ncurses: the cells are shown with colour pairs (or bold and
// reverse video on a monochrome terminal), the code page 437 line characters with the
// terminal's line-drawing set, and keys come back as PC key codes.
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/screen.h"
#include "platform/system.h"

namespace ktb {
namespace {

// Text-mode colour order -> curses colour numbers; the bright eight are these plus 8 on a
// terminal with 16 colours.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short CursesColor(int pcColor) {
  return static_cast<short>(kCursesColor[pcColor & 7] + (pcColor & 8));
}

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
    // Home and End also as the keypad and the VT220 editing keys send them.
    case KEY_HOME: case KEY_A1: case KEY_FIND: return kKeyHome;
    case KEY_END: case KEY_C1: case KEY_SELECT: case KEY_LL: return kKeyEnd;
    case KEY_PPAGE: case KEY_A3: return kKeyPgUp;
    case KEY_NPAGE: case KEY_C3: return kKeyPgDn;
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
      // Sixteen colours need the bright eight and a pair for each of 256 combinations.
      colours_ = COLORS >= 16 && COLOR_PAIRS > 256 ? 16 : 8;
      for (int back = 0; back < colours_; ++back)
        for (int fore = 0; fore < colours_; ++fore)
          init_pair(PairOf(fore, back), CursesColor(fore), CursesColor(back));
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

  // Input is waited for with poll, not inside getch, so that a stop request (a signal
  // that interrupts the wait) and a closed terminal end the wait instead of a silent
  // retry or a busy loop on end of file.
  int ReadKey() override {
    for (;;) {
      if (StopSignal() != 0) return kKeyNone;
      nodelay(stdscr, TRUE);
      const int key = getch();
      nodelay(stdscr, FALSE);
      if (key == KEY_RESIZE) {
        clearok(curscr, TRUE);
        Refresh();
        continue;
      }
      if (key != ERR) {
        const int pc = PcKey(key);
        if (pc != kKeyNone) return pc;
        continue;
      }
      if (!WaitForInput()) return kKeyNone;
    }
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
  bool monochrome() const override { return colours_ == 0; }
  int visibleColumns() const override { return COLS; }
  int visibleRows() const override { return LINES; }

 private:
  short PairOf(int fore, int back) const { return static_cast<short>(1 + back * colours_ + fore); }

  chtype Attributes(uint8_t attr) const {
    const TerminalStyle style = TerminalStyleOf(attr, colours_);
    chtype a = A_NORMAL;
    if (style.bold) a |= A_BOLD;
    if (style.reverse) a |= A_REVERSE;
    if (colours_ > 0) a |= COLOR_PAIR(PairOf(style.fore, style.back));
    return a;
  }

  // Blocks until standard input has a byte. False when it never will: the terminal hung
  // up or reads end of file, or a stop request came.
  bool WaitForInput() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, -1);
    if (StopSignal() != 0) return false;
    if (ready < 0) return errno == EINTR;  // a resize, say: getch has the answer
    if ((p.revents & POLLIN) == 0) return false;  // POLLHUP, POLLERR, POLLNVAL
    int waiting = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting > 0;  // 0 bytes: EOF
  }

  SCREEN* term_;
  int colours_ = 0;  // 0 (monochrome), 8 or 16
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
