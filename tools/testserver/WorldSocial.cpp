#include "WorldSocial.h"

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {

Fields WeatherFields(uint8_t weather) { return Fields().Byte(weather); }

// The count is a byte: a longer list is cut to what it can name.
Fields FriendListFields(const std::vector<std::string>& names) {
    const size_t count = names.size() < 255 ? names.size() : 255;
    Fields f;
    f.Byte(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) f.String(names[i]);
    return f;
}

Fields PetInfoFields(const SocialPet& pet) {
    Fields f;
    f.Byte(pet.level).Dword(pet.value).Dword(pet.exp).Dword(pet.expMax).Word(pet.values[0]).String(pet.name);
    for (int i = 1; i < 8; ++i) f.Word(pet.values[i]);
    return f;
}

Fields PetSummonFields(uint32_t owner, uint8_t type, const std::string& name) {
    return Fields().Dword(owner).Byte(type).String(name);
}

Fields PetPowerFields(uint32_t owner, uint16_t power) { return Fields().Dword(owner).Word(power); }

Fields PetExpFields(uint32_t exp) { return Fields().Dword(exp); }

Fields CashShopListFields(const std::vector<uint32_t>& entries, const std::vector<CashItem>& items) {
    Fields f;
    f.Word(static_cast<uint16_t>(entries.size()));
    for (uint32_t value : entries) f.Dword(value);
    f.Word(static_cast<uint16_t>(items.size()));
    for (const CashItem& item : items) f.Dword(item.v1).Dword(item.v2).Dword(item.v3);
    return f;
}

void SendSocial(Session& session, const Social& social) {
    session.Send(SC_WEATHER, WeatherFields(social.weather));
    session.Send(SC_FRIEND_LIST, FriendListFields(social.friends));
    const SocialPet& pet = social.pet;
    session.Send(SC_PET_INFO, PetInfoFields(pet));
    session.Send(SC_PET_SUMMON, PetSummonFields(social.ownId, pet.type, pet.name));
    session.Send(SC_PET_POWER, PetPowerFields(social.ownId, pet.power));
    session.Send(SC_PET_EXP, PetExpFields(pet.laterExp));
}

void SendCashShop(Session& session, const Social& social) {
    session.Send(SC_CASH_SHOP_LIST, CashShopListFields(social.cashEntries, social.cashItems));
}

void AddSocial(World& world, const Social& social) {
    world.AddMapLoadedListener([&world, social](Session& session) {
        if (world.Options().enabled) SendSocial(session, social);
    });
}

void InstallSocialReplies(TestServer& server) {
    World& world = server.GetWorld();
    AddSocial(world);
    server.SetReply(GAME, CS_CASH_SHOP_REQUEST, [&world](Session& session, const Request&) {
        if (world.Options().enabled) SendCashShop(session, Social());
    });
}

}  // namespace testserver
