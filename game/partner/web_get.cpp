/*
 * Wraps the platform web client: it checks for a client and the URL length, then returns the
 * answer with its text trimmed.
 */
#include "game/partner/web_get.h"

#include "game/context/game_context.h"
#include "platform/registry.h"

WebAnswer WebGet(GameContext& ctx, std::string_view url) {
  platform::WebClient* client = platform::Registry().web;
  if (!client) return WebAnswer{WebAnswer::NoInternetHandle, {}};
  if (url.size() > kLongestUrl) return WebAnswer{WebAnswer::UrlNotOpened, {}};
  WebAnswer answer = client->Get(url, ctx.LinkAddress);
  // Failed answers carry no text, so a body is only ever read from an Ok answer.
  if (answer.kind != WebAnswer::Ok) answer.text.clear();
  const size_t nul = answer.text.find('\0');
  if (nul != std::string::npos) answer.text.resize(nul);
  return answer;
}
