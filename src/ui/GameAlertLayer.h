#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

/// The alert overlay (on "gameAlert" under the canvas root): a modal box with a message and one or two
/// buttons; a press plays the button sound, reports which button and removes the overlay.
class GameAlertLayer : public engine::Component {
public:
    /// The message.
    engine::Ref<engine::Text> showContent;
    /// The confirm label.
    engine::Ref<engine::Text> sureText;
    /// The cancel label (hidden, with its button, when there is no cancel text).
    engine::Ref<engine::Text> calcelText;
    /// The box that pops in.
    engine::Ref<engine::RectTransform> alertbackground;
    /// The confirm button.
    engine::Ref<engine::RectTransform> sureBtnTrnas;
    /// The divider between the two buttons.
    engine::Ref<engine::RectTransform> midLine;
    /// Told true for confirm, false for cancel.
    std::function<void(bool)> alertBack;
    /// The button click, played by whoever opens the alert (the hub's sound player); may be empty.
    std::function<void()> clickSound;

    /// Fills the texts and keeps `callBack`; an empty `calcel` leaves one centred confirm button.
    void SetAlertContent(const std::string& content, const std::string& sure, const std::string& calcel,
                         std::function<void(bool)> callBack);
    /// The confirm button: sound, report true, remove the alert.
    void btn_Sure();
    /// The cancel button: sound, report false, remove the alert.
    void btn_Calcel();

    void Start() override;

private:
    void Close(bool sure);
    bool closed_ = false;
};
