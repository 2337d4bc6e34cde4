#!/usr/bin/env python3
"""Writes assets/screens/Start.json, the home screen, with one gallery entry per
shipped colouring scene (every assets/screens/Scene<N>.json, in number order).
Run it again after adding or removing a scene:

    python3 tools/content/make_start_screen.py

tests/home/UIManagerTest.cpp fails when the gallery and the shipped scenes differ.
The paid scenes are the game's list in src/home/PaidScenes.h; the script stops
when that list does not hold 21 scenes or names a scene that is not shipped.
Each entry is labelled with the herd's name, the top-level "displayName" of
its screen ("Herd N" when the screen names none).

The gallery is a flexible grid: as many columns as the canvas's width holds
(two on a phone, more on a landscape screen), its height following its rows.
The panels that slide by a screen width slide by the canvas's width
("slidesByParentWidth"), so that they stay off a landscape screen too.
"""
import json
import os
import re

# The repository root: this file is in tools/content/.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREENS = os.path.join(ROOT, "assets", "screens")
PAID_HEADER = os.path.join(ROOT, "src", "home", "PaidScenes.h")
PAID_COUNT = 21

CELL, GAP, COLUMNS = 460, 40, 2


def rect(ll_anchor, ur_anchor, ll, ur, pivot=None):
    r = {"type": "UiRect", "lowerLeftAnchor": ll_anchor, "upperRightAnchor": ur_anchor,
         "lowerLeftOffset": ll, "upperRightOffset": ur}
    if pivot:
        r["pivot"] = pivot
    return r


def slide_rect(x):
    """A panel the size of its parent, x canvas units aside: 1080 is one parent width."""
    r = rect([0, 0], [1, 1], [x, 0], [x, 0])
    r["slidesByParentWidth"] = True
    return r


def stretch():
    return {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1]}


def text(s, size, colour, align=None):
    t = {"type": "Text", "text": s, "fontSize": size, "color": colour, "catchesPointer": False}
    if align:
        t["alignment"] = align
    return t


def button(name, components, label, size=44, colour="#4a90d9", text_colour=[1, 1, 1, 1],
           tag=None, children=None):
    o = {"name": name,
         "components": components + [
             {"type": "Image", "sprite": "Sprites/RoundRect", "color": colour}]}
    if tag:
        o["tag"] = tag
    o["children"] = [{"name": "Label", "components": [stretch(), text(label, size, text_colour)]}]
    o["children"] += children or []
    return o


def model_file_button():
    """The player page's way in for a model of the player's own
    (home/ModelFileButton.h), across the page above the navigation bar, on
    every screen shape."""
    return button("ModelFileButton",
                  [rect([0.5, 0], [0.5, 0], [-420, 185], [420, 295]),
                   click(".", "Press"), {"type": "ModelFileButton"}],
                  "Paint your own model", 44, "#5cc46b")


def click(target, action):
    return {"type": "Button", "onClick": [{"target": {"ref": target}, "action": action}]}


def display_name(name):
    """The herd's name on the gallery entry: the screen's "displayName", else "Herd N"."""
    with open(os.path.join(SCREENS, name + ".json")) as f:
        screen = json.load(f)
    shown = screen.get("displayName") if isinstance(screen, dict) else None
    if isinstance(shown, str) and shown:
        return shown
    return name.replace("Scene", "Herd ")


def tab_look(panel_tag):
    """A page or tab button shows as selected while the panel it shows is on screen."""
    return {"type": "TabLook", "panelTag": panel_tag}


def scene_names():
    names = [f[:-5] for f in os.listdir(SCREENS) if re.fullmatch(r"Scene\d+\.json", f)]
    return sorted(names, key=lambda n: int(n[5:]))


def paid_scenes(header=PAID_HEADER):
    """The quoted "SceneN" names of PaidSceneList()'s array in the game's header."""
    with open(header) as f:
        source = f.read()
    body = re.search(r"PaidSceneList\(\)[^{]*\{.*?=\s*\{(.*?)\};", source, re.S)
    if not body:
        raise SystemExit("%s: no PaidSceneList() array found" % header)
    names = re.findall(r'"(Scene\d+)"', body.group(1))
    if len(names) != PAID_COUNT or len(set(names)) != len(names):
        raise SystemExit("%s: %d paid scene names (%d distinct) found, %d expected: %s"
                         % (header, len(names), len(set(names)), PAID_COUNT, ", ".join(names)))
    return names


def gallery_entry(name):
    # The picture and the name on the entry itself. The coin icon that the
    # controller adds to a paid scene must be its first active child: the
    # progress and the tick start inactive, and the controller shows them
    # after it has hidden the icons of the scenes bought.
    return {"name": name, "tag": "HomeSceneButton",
            "components": [{"type": "UiRect"},
                           {"type": "Image", "sprite": "CaptureSprite/" + name,
                            "color": "#ffffff", "preserveAspect": True},
                           text(display_name(name), 44, "#33506e", "LowerCenter"),
                           click(".", "ClickImageLoadScenes"),
                           {"type": "LoadScenes"}],
            "children": [
                {"name": "Progress", "active": False, "components": [
                    rect([0, 1], [0, 1], [10, -80], [230, -10]),
                    text("", 48, "#1f3a56", "UpperLeft")]},
                {"name": "Tick", "active": False, "components": [
                    rect([1, 1], [1, 1], [-110, -110], [-10, -10]),
                    {"type": "Image", "sprite": "FinishSprite/Finish", "catchesPointer": False}]}]}


def main():
    names = scene_names()
    unshipped = [n for n in paid_scenes() if n not in names]
    if unshipped:
        raise SystemExit("paid scenes without a screen in %s: %s" % (SCREENS, ", ".join(unshipped)))
    rows = (len(names) + COLUMNS - 1) // COLUMNS
    content_height = rows * (CELL + GAP) + GAP
    top_bar = {"name": "TopBar", "components": [
        rect([0, 1], [1, 1], [0, -180], [0, 0], [0.5, 1]),
        {"type": "Image", "color": [1, 1, 1, 0.9], "catchesPointer": False}],
        "children": [
            {"name": "Wallet", "components": [rect([0, 0.5], [0, 0.5], [30, -50], [330, 50]),
                                             {"type": "Image", "sprite": "Sprites/RoundRect",
                                              "color": "#fff4d6", "catchesPointer": False}],
             "children": [
                 {"name": "WalletCoin", "components": [
                     rect([0, 0.5], [0, 0.5], [10, -40], [90, 40]),
                     {"type": "Image", "sprite": "Sprites/Coin", "catchesPointer": False}]},
                 {"name": "ScoreText", "tag": "ScoreText", "components": [
                     rect([0, 0], [1, 1], [100, 0], [-10, 0]),
                     text("0", 52, "#a06a00", "MiddleLeft")]}]},
            button("TimeRewardButton",
                   [rect([1, 0.5], [1, 0.5], [-400, -50], [-170, 50]),
                    click("Controller", "TimeRewardButton")], "Gift", 44, "#f5a623",
                   children=[{"name": "TimeRewardTag", "tag": "TimeRewardTag", "components": [
                       rect([1, 1], [1, 1], [-30, -30], [10, 10]),
                       {"type": "Image", "sprite": "Sprites/Circle", "color": "#e0463c",
                        "catchesPointer": False}]},
                       {"name": "GiftTimeLeft", "tag": "GiftTimeLeft", "components": [
                           rect([0, 0], [1, 0], [-40, -42], [40, -2]),
                           text("", 32, "#a06a00")]}]),
            button("SettingsButton", [rect([1, 0.5], [1, 0.5], [-150, -50], [-30, 50]),
                                      click("Controller", "SettingButton")], "\u2261", 64,
                   "#8aa0b6")]}
    home = {"name": "HomePage", "tag": "Home", "components": [slide_rect(0)], "children": [
        {"name": "Title", "components": [rect([0, 1], [1, 1], [0, -300], [0, -190]),
                                         text("Painted Herd", 72, "#2d7d46")]},
        {"name": "Scrollview", "components": [
            rect([0, 0], [1, 1], [0, 170], [0, -310]),
            {"type": "Image", "color": "#eef3f7"},
            {"type": "ScrollView", "content": {"ref": "./Viewport/HomeScene"},
             "viewport": {"ref": "./Viewport"}, "horizontal": False, "vertical": True}],
         "children": [{"name": "Viewport", "components": [stretch()], "children": [
             {"name": "HomeScene", "tag": "HomeScene", "components": [
                 rect([0, 1], [1, 1], [0, -content_height], [0, 0], [0.5, 1]),
                 {"type": "GridLayout", "cellSize": [CELL, CELL], "spacing": [GAP, GAP],
                  "padding": {"left": 60, "right": 60, "top": GAP, "bottom": GAP},
                  "constraint": "Flexible", "fitHeightToRows": True, "centred": True}],
              "children": [gallery_entry(n) for n in names]}]}]}]}

    def list_panel(name, tag, container_tag, x, empty_text):
        return {"name": name, "tag": tag,
                "components": [slide_rect(x)], "children": [
                    {"name": "Hint", "components": [rect([0, 1], [1, 1], [0, -120], [0, 0]),
                                                    text(empty_text, 40, "#6b7c8c")]},
                    {"name": container_tag, "tag": container_tag, "components": [
                        rect([0, 0], [1, 1], [0, 0], [0, -130]),
                        {"type": "GridLayout", "cellSize": [300, 300], "spacing": [30, 30],
                         "padding": {"left": 45, "right": 45, "top": 20, "bottom": 20},
                         "constraint": "Flexible", "centred": True}]}]}

    creation = {"name": "MyCreationPage", "tag": "MyCreation",
                "components": [slide_rect(1080)], "children": [
        {"name": "Title", "components": [rect([0, 1], [1, 1], [0, -300], [0, -190]),
                                         text("My herds", 72, "#2d7d46")]},
        button("InProgressTab", [rect([0.5, 1], [0.5, 1], [-420, -420], [-20, -320]),
                                 click("Controller", "INCompletedButton"),
                                 tab_look("Incompleted")], "In progress"),
        button("CompletedTab", [rect([0.5, 1], [0.5, 1], [20, -420], [420, -320]),
                                click("Controller", "CompletedButton"), tab_look("Completed")],
               "Completed"),
        # The lists end above the file button.
        {"name": "Lists", "components": [rect([0, 0], [1, 1], [0, 320], [0, -440])], "children": [
            list_panel("InProgressList", "Incompleted", "IncompletedImage", 0,
                       "Scenes you have started"),
            list_panel("CompletedList", "Completed", "CompletedImage", 1080,
                       "Scenes you have finished")]},
        model_file_button()]}
    nav = {"name": "NavBar", "components": [rect([0, 0], [1, 0], [0, 0], [0, 160]),
                                           {"type": "Image", "color": [1, 1, 1, 0.95]}],
           "children": [
               button("HomePageButton", [rect([0, 0.5], [0.5, 0.5], [40, -55], [-20, 55]),
                                         click("Controller", "HomeButton"), tab_look("Home")],
                      "Gallery"),
               button("MyCreationPageButton", [rect([0.5, 0.5], [1, 0.5], [20, -55], [-40, 55]),
                                               click("Controller", "MyCreationButton"),
                                               tab_look("MyCreation")],
                      "My herds")]}
    dim = {"type": "Image", "color": [0.05, 0.08, 0.12, 0.6]}
    sound_switch = {
        "name": "SoundSwitch", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [-300, 80], [300, 200]),
            {"type": "Image", "color": [1, 1, 1, 0]},
            click(".", "Toggle"), {"type": "SoundSwitch"}],
        "children": [
            {"name": "Label", "components": [rect([0, 0], [1, 1], [0, 0], [-200, 0]),
                                             text("Sound: on", 48, "#33506e", "MiddleLeft")]},
            {"name": "Track", "components": [
                rect([1, 0.5], [1, 0.5], [-180, -45], [0, 45]),
                {"type": "Image", "sprite": "Sprites/RoundRect", "color": "#8fd19e",
                 "catchesPointer": False}],
             "children": [{"name": "Knob", "components": [
                 rect([0.5, 0], [1, 1], [8, 8], [-8, -8]),
                 {"type": "Image", "sprite": "Sprites/Circle", "color": "#ffffff",
                  "catchesPointer": False}]}]}]}
    settings = {"name": "SettingPanel", "tag": "SettingPanel",
                "components": [slide_rect(-1080), dim], "children": [
        {"name": "Card", "components": [rect([0.5, 0.5], [0.5, 0.5], [-400, -360], [400, 400]),
                                        {"type": "Image", "sprite": "Sprites/RoundRect",
                                         "color": "#ffffff"}], "children": [
            {"name": "Title", "components": [rect([0, 1], [1, 1], [0, -150], [0, -30]),
                                             text("Settings", 64, "#33506e")]},
            sound_switch,
            button("EraseButton", [rect([0.5, 0.5], [0.5, 0.5], [-300, -100], [300, 20]),
                                   click("Canvas/SettingPanel/ConfirmErase", "Show")],
                   "Erase all progress", 44, "#e0463c"),
            button("CloseSettingButton", [rect([0.5, 0], [0.5, 0], [-200, 40], [200, 150]),
                                          click("Controller", "CloseSetting")], "Close")]},
        {"name": "ConfirmErase", "active": False,
         "components": [stretch(), dim, {"type": "ShowHide", "target": {"ref": "."}}],
         "children": [
             {"name": "Card", "components": [
                 rect([0.5, 0.5], [0.5, 0.5], [-420, -260], [420, 260]),
                 {"type": "Image", "sprite": "Sprites/RoundRect", "color": "#ffffff"}],
              "children": [
                  {"name": "Question", "components": [
                      rect([0, 0.5], [1, 1], [40, 0], [-40, -30]),
                      text("Erase every painted herd and all coins?", 48, "#33506e")]},
                  button("EraseYesButton", [rect([0.5, 0], [0.5, 0], [-380, 50], [-20, 170]),
                                            click("Controller", "DeleteAllDataButton")],
                         "Yes, erase", 44, "#e0463c"),
                  button("EraseNoButton", [rect([0.5, 0], [0.5, 0], [20, 50], [380, 170]),
                                           click("Canvas/SettingPanel/ConfirmErase", "Hide")],
                         "No")]}]}]}
    reward = {"name": "TimeRewardPanel", "tag": "TimeRewardPanel",
              "components": [slide_rect(-1080), dim], "children": [
        {"name": "Card", "components": [rect([0.5, 0.5], [0.5, 0.5], [-400, -320], [400, 320]),
                                        {"type": "Image", "sprite": "Sprites/RoundRect",
                                         "color": "#fff8e6"}], "children": [
            {"name": "Title", "components": [rect([0, 1], [1, 1], [0, -150], [0, -30]),
                                             text("Free coins", 64, "#a06a00")]},
            {"name": "GetCoinButtons", "tag": "GetCoinButtons",
             "components": [rect([0, 0], [1, 1], [0, 160], [0, -160])], "children": [
                 button("CollectButton", [rect([0.5, 0.5], [0.5, 0.5], [-360, -60], [-20, 60]),
                                          click("Controller", "GetTimeReward")], "+300"),
                 button("WatchAdButton", [rect([0.5, 0.5], [0.5, 0.5], [20, -60], [360, 60]),
                                          click("Controller", "WatchAdsToGetTimeReward")],
                        "+900 (advert)", 40, "#f5a623")]},
            {"name": "TextLessTime", "tag": "TextLessTime", "components": [
                rect([0, 0], [1, 1], [40, 160], [-40, -160]),
                text("Come back later: free coins every three hours", 44, "#6b7c8c")]},
            button("CloseRewardButton", [rect([0.5, 0], [0.5, 0], [-200, 30], [200, 140]),
                                         click("Controller", "CloseTimeReward")], "Close")]}]}
    canvas = {"name": "Canvas", "tag": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Background", "components": [stretch(),
                                              {"type": "Image", "color": "#f7fafc",
                                               "catchesPointer": False}]},
        home, creation, top_bar, nav, settings, reward,
        # The refusal fades in and out; its backdrop fades with it.
        {"name": "NoGoldBackdrop", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [-480, -90], [480, 90]),
            {"type": "Image", "sprite": "Sprites/RoundRect", "color": [1, 1, 1, 0.96],
             "catchesPointer": False, "fadeWith": {"ref": "Canvas/NoGoldText"}}]},
        {"name": "NoGoldText", "tag": "NoGoldText", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [-450, -80], [450, 80]),
            text("Not enough coins: a new herd costs 1000", 52, "#c0392b")]},
        {"name": "SaveFailedBackdrop", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [-480, -215], [480, -65]),
            {"type": "Image", "sprite": "Sprites/RoundRect", "color": [1, 1, 1, 0.96],
             "catchesPointer": False, "fadeWith": {"ref": "Canvas/SaveFailedText"}}]},
        {"name": "SaveFailedText", "tag": "SaveFailedText", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [-450, -200], [450, -80]),
            text("Could not save: nothing was changed", 52, "#c0392b")]},
        {"name": "CoinLayer", "components": [
            stretch(),
            {"type": "GetItemObject", "lastPostionTrans": {"ref": "Canvas/TopBar/Wallet/WalletCoin"},
             "itemObject": {"template": "Coin"}}]}]}
    templates = [
        {"name": "AdsObject", "tag": "AdsObject", "components": [{"type": "AdsManager"}]},
        {"name": "ListEntry", "components": [
            {"type": "UiRect"},
            {"type": "Image", "color": "#ffffff", "preserveAspect": True},
            click(".", "ClickImageLoadScenes"), {"type": "LoadScenes"}]},
        # A paid entry's coin badge, with the price beside it until the scene is bought.
        {"name": "CoinIcon", "components": [
            rect([1, 1], [1, 1], [-100, -100], [-10, -10]),
            {"type": "Image", "sprite": "Sprites/Coin", "catchesPointer": False}],
         "children": [{"name": "PriceTag", "components": [
             rect([0, 0.5], [0, 0.5], [-150, -32], [4, 32]),
             {"type": "Image", "sprite": "Sprites/RoundRect", "color": [1, 0.96, 0.84, 0.95],
              "catchesPointer": False}],
             "children": [{"name": "Price", "components": [
                 stretch(), text("1000", 40, "#a06a00")]}]}]},
        {"name": "Coin", "components": [
            rect([0.5, 0.5], [0.5, 0.5], [-40, -40], [40, 40]),
            {"type": "Image", "sprite": "Sprites/Coin", "catchesPointer": False}]},
        {"name": "GuideEntry", "components": [stretch()], "children": [
            {"name": "Mask", "components": [
                stretch(),
                {"type": "Image", "color": [0, 0, 0, 0.7], "material": "GuideRect",
                 # The hole lies wholly under the button it frames (inside its
                 # rounded corners), in canvas units so on every screen shape:
                 # nothing of the screen behind shows round the button.
                 "materialFloats": {"_HoleX": 0.5, "_HoleY": 0.42, "_HoleWidthUnits": 700,
                                    "_HoleHeightUnits": 120}},
                {"type": "GuideController", "rectMat": "GuideRect", "circleMat": "GuideCircle"},
                {"type": "RectGuide"}, {"type": "CircleGuide"}]},
            {"name": "Welcome", "components": [
                rect([0, 0.5], [1, 0.5], [60, 60], [-60, 360]),
                text("Welcome! Paint your first herd: tap below to start.", 56, [1, 1, 1, 1])]},
            button("StartGuideButton", [rect([0.5, 0.42], [0.5, 0.42], [-360, -70], [360, 70]),
                                        {"type": "Button"}],
                   "Start painting", 52, "#5cc46b")]}]
    # The stamp names the script as the shipped Start.json does, so that the
    # output matches that file byte for byte.
    screen = {"// generated": "by tools/make_start_screen.py from the shipped Scene<N> screens",
              "templates": templates,
              "objects": [
                  {"name": "Controller", "components": [
                      {"type": "UIManager", "imageOfTemplate": {"template": "ListEntry"},
                       "coinImageIcon": {"template": "CoinIcon"},
                       "adsObjectTemplate": {"template": "AdsObject"},
                       "enterGuildeTemplate": {"template": "GuideEntry"}},
                      {"type": "UIButton"}]},
                  canvas]}
    with open(os.path.join(SCREENS, "Start.json"), "w") as out:
        json.dump(screen, out, indent=1, ensure_ascii=False)
        out.write("\n")
    print("Start.json: %d gallery entries (%s)" % (len(names), ", ".join(names)))


if __name__ == "__main__":
    main()
