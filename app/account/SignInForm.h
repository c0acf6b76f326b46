#pragma once
// The form of the staff account's screens (login, quick use, registration,
// password reset, audit): rows across the screen 15 points in from each
// side, fields 45 points high, the main button 44 high 20 points below the
// last field, and under it a link in small coloured text. A form is sent only
// when its required fields are filled; the alert names the first empty one.

#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMTextField.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace signinform {

// A titled field `top` points below the top of the screen.
std::shared_ptr<HMTextField> addField(platform::UIView& root, const std::string& title,
                                      const std::string& placeholder, double top);
// The phone-number field at the top of the form, with the number pad.
std::shared_ptr<HMTextField> addPhoneField(platform::UIView& root, const std::string& title,
                                           const std::string& placeholder);
// Places the form's main button, 20 points below `above` (or `top` points
// below the top of the screen).
void placeMainButton(platform::UIView& root, const std::shared_ptr<platform::UIView>& button,
                     platform::UIView& above);
void placeMainButton(platform::UIView& root, const std::shared_ptr<platform::UIView>& button, double top);
// A link centred 20 points below `above`.
std::shared_ptr<HMButton> addLink(platform::UIView& root, const std::string& title, platform::UIView& above,
                                  HMButton::Action action);

// False, after the alert of the first empty field's message, when one is empty.
bool filled(std::initializer_list<std::pair<const HMTextField*, std::string>> fieldsAndMessages);
// Closes the keyboard of each field.
void endEditing(std::initializer_list<HMTextField*> fields);

}  // namespace signinform
