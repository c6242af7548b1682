#pragma once
#include <cstdint>
#include <string>

#include "control/Controller.h"
#include "framework/TForm.h"
#include "framework/TImage.h"
#include "framework/TLabel.h"
#include "framework/TPanel.h"
#include "framework/TTimer.h"

// The game's window. Every operation of the game is one of its methods; their bodies live in
// the folder of their subsystem (rules/, control/, ui/). All game variables are in `game`.
class TForm1 : public fw::TForm {
  public:
    explicit TForm1(fw::Application& app);

    // Components. They are created in the order of the form definition (app_bg first); within
    // images and within panels that order is also the stacking order.
    fw::TImage* matrix;
    fw::TTimer* ttm_move_max;
    fw::TTimer* ttm_move;
    fw::TTimer* ttm_fall;
    fw::TPanel* current_level_head;
    fw::TPanel* current_level;
    fw::TPanel* next_level_head;
    fw::TPanel* next_level;
    fw::TPanel* help_head;
    fw::TPanel* help;
    fw::TPanel* message_box;
    fw::TLabel* message_box_message;
    fw::TImage* app_bg;

    // Start-up and messages.
    void initApp(fw::TObject* Sender);
    void appBg(std::uint8_t newColour);
    void printMessage(const std::string& text, fw::TAlignment alignment, int fontSize);
    void hideMessage();
    void beforeGame();
    void endGame();
    void sayPanels();
    // Game flow.
    void pauseGame();
    void showHelp();
    void initMatrix();
    // Painting.
    void drawMatrix();
    // Locking.
    void updateMatrix();
    void clearLines();
    void levelUp();
    // Tetriminoes.
    void createTetrimino();
    void setTetriminoPos(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::int32_t x3, std::int32_t y3, std::int32_t x4, std::int32_t y4);
    void setTetriminoTurn(std::int32_t state);
    void drawTetrimino();
    void moveTetrimino(const std::string& direction);
    void turnTetrimino(const std::string& direction);
    // Timers and keys.
    void setTimer(const std::string& name);
    void timerUpdMatrix(fw::TObject* Sender);
    void timerTtmFall(fw::TObject* Sender);
    void catchKey(fw::TObject* Sender, std::uint16_t& Key, fw::TShiftState Shift);
    // Controllers.
    void catchPad(fw::TObject* Sender, const fw::PadPress& Press);
    void padRemoved(fw::TObject* Sender, int Pad);
    ControllerState controller;
};

// The one window, set before its construction begins.
extern TForm1* Form1;
