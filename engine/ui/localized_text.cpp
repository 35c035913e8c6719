/*
 * Writes the formatted string for its key into the Text on the same object, listening for language
 * changes from creation to destruction, even while disabled.
 */
#include "engine/ui/localized_text.h"

#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace engine::ui {

void LocalizedText::Refresh() {
  if (Text* t = gameObject().GetComponent<Text>()) t->SetText(Strings::Format(key, args));
}

void LocalizedText::OnCreate() { Strings::Changed().Add(this, &LocalizedText::Refresh); }

void LocalizedText::OnDestroy() { Strings::Changed().Remove(this, &LocalizedText::Refresh); }

}  // namespace engine::ui
