/*
 * Puts skin ownership and the choice of worn skins behind one interface, with one implementation
 * that persists and one that only remembers the worn pair. Callers change state through the
 * interface and listen on its signals: one for each kind of worn skin and one for additions. The
 * persistent implementation is given a skin repository at construction, because the store holds
 * names while callers work with skin objects. The in-memory one needs neither repository nor
 * store.
 */
#pragma once
// Which skins the player owns and which hero and weapon skins are worn. Everything lives
// in the settings store: the owned list is one comma-terminated text ("A,B,"), the worn
// skins are stored by name. Every change is flushed at once.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"

#include "src/skins/skin.h"

namespace Skins {

class SkinRepository;

class ISkinService {
 public:
  virtual ~ISkinService() = default;

  virtual engine::Signal<WeaponSkin*>& OnCurrentWeaponSkinChanged() = 0;
  virtual engine::Signal<CharacterSkin*>& OnCurrentCharacterSkinChanged() = 0;
  virtual engine::Signal<Skin*>& OnSkinAdded() = 0;
  // Getter and setter share one name and differ only in their argument. An implementation has to
  // declare both, since declaring one alone hides the other from callers that use the concrete
  // type.
  virtual CharacterSkin* CurrentCharacterSkin() const = 0;
  virtual void CurrentCharacterSkin(CharacterSkin* value) = 0;
  virtual WeaponSkin* CurrentWeaponSkin() const = 0;
  virtual void CurrentWeaponSkin(WeaponSkin* value) = 0;
  virtual int GetSkinsInProfileAmount() const = 0;
  virtual bool IsSkinInProfile(std::string_view skin) const = 0;
  virtual bool IsSkinInProfile(const Skin* skin) const = 0;
  virtual void BuySkin(std::string_view skin) = 0;
  virtual void RemoveSkin(std::string_view skin) = 0;
  virtual std::vector<std::string> GetBoughtSkins() const = 0;
  virtual void AddSkinInProfile(std::string_view skin) = 0;
  virtual void AddSkinInProfile(const Skin* skin) = 0;
  virtual std::string GetSkinsInProfileString() const = 0;
};

class PlayerSkinService final : public ISkinService {
 public:
  // These three texts are the keys of saved data. Changing one leaves what is already stored under
  // the old key unread.
  static constexpr const char* CurrentCharacterSkinKey = "CurrChSkin";
  static constexpr const char* CurrentWeaponSkinKey = "CurrWSkin";
  // With A and B owned the value is "A,B,". The comma ends a name, so a skin name must not contain
  // one.
  static constexpr const char* SkinsKey = "Skins";

  // Adds any default skin missing from a stored owned list.
  explicit PlayerSkinService(const SkinRepository& repository);

  // Hands out the member itself, so subscribers attach to this service's own signal and the
  // reference is valid only while the service lives.
  engine::Signal<WeaponSkin*>& OnCurrentWeaponSkinChanged() override { return onWeapon; }
  engine::Signal<CharacterSkin*>& OnCurrentCharacterSkinChanged() override { return onCharacter; }
  engine::Signal<Skin*>& OnSkinAdded() override { return onAdded; }
  // A stored name that matches no skin falls back to the default skin of its kind.
  CharacterSkin* CurrentCharacterSkin() const override;
  void CurrentCharacterSkin(CharacterSkin* value) override;
  WeaponSkin* CurrentWeaponSkin() const override;
  void CurrentWeaponSkin(WeaponSkin* value) override;
  int GetSkinsInProfileAmount() const override;
  bool IsSkinInProfile(std::string_view skin) const override;
  bool IsSkinInProfile(const Skin* skin) const override;
  // Buying is the same operation as adding. Only the name is passed on, with no price.
  void BuySkin(std::string_view skin) override { AddSkinInProfile(skin); }
  void RemoveSkin(std::string_view skin) override;
  std::vector<std::string> GetBoughtSkins() const override;
  void AddSkinInProfile(std::string_view skin) override;
  void AddSkinInProfile(const Skin* skin) override;
  std::string GetSkinsInProfileString() const override;

 private:
  CharacterSkin* DefaultCharacterSkin() const;
  WeaponSkin* DefaultWeaponSkin() const;

  // Held by reference and not owned, so the repository must outlive the service.
  const SkinRepository& repository;
  engine::Signal<WeaponSkin*> onWeapon;
  engine::Signal<CharacterSkin*> onCharacter;
  engine::Signal<Skin*> onAdded;
};

// Keeps the worn skins in memory; supports nothing else (throws std::logic_error).
class MockSkinService final : public ISkinService {
 public:
  engine::Signal<WeaponSkin*>& OnCurrentWeaponSkinChanged() override { return onWeapon; }
  engine::Signal<CharacterSkin*>& OnCurrentCharacterSkinChanged() override { return onCharacter; }
  engine::Signal<Skin*>& OnSkinAdded() override { return onAdded; }
  CharacterSkin* CurrentCharacterSkin() const override { return currentCharacterSkin; }
  // Only assigns: unlike a real change of skin, code subscribed to the signal is not called. The
  // weapon setter below behaves the same way.
  void CurrentCharacterSkin(CharacterSkin* value) override { currentCharacterSkin = value; }
  WeaponSkin* CurrentWeaponSkin() const override { return currentWeaponSkin; }
  void CurrentWeaponSkin(WeaponSkin* value) override { currentWeaponSkin = value; }
  int GetSkinsInProfileAmount() const override;
  bool IsSkinInProfile(std::string_view skin) const override;
  bool IsSkinInProfile(const Skin* skin) const override;
  void BuySkin(std::string_view skin) override;
  void RemoveSkin(std::string_view skin) override;
  std::vector<std::string> GetBoughtSkins() const override;
  void AddSkinInProfile(std::string_view skin) override;
  void AddSkinInProfile(const Skin* skin) override;
  std::string GetSkinsInProfileString() const override;

 private:
  engine::Signal<WeaponSkin*> onWeapon;
  engine::Signal<CharacterSkin*> onCharacter;
  engine::Signal<Skin*> onAdded;
  // Not owned, so a skin set here must stay alive for as long as it may be read back. Null until
  // the first set, where the persistent service answers with a default skin.
  CharacterSkin* currentCharacterSkin = nullptr;
  WeaponSkin* currentWeaponSkin = nullptr;
};

}  // namespace Skins
