#!/usr/bin/env python3
"""Writes the daily exams: a week of question files for the dev server's exam
host (server/exam/dayN.json), the exam shipped with the game for offline play
(assets/exam/offline.json), and the pictures of the questions as SVG
(server/exam/svg/). tools/examart turns the pictures into the PNGs that are
served and shipped. Output is deterministic.

    make_exam.py ROOT
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "art"))
from make_art import (Svg, rect, circle, ellipse, path, poly, star_points,  # noqa: E402
                      INK, VIOLET, VIOLET_L, TEAL, TEAL_D, TEAL_L, GOLD, GOLD_D, GOLD_L,
                      CREAM, CREAM_D, RED, RED_D, GREEN, GREEN_D, BLUE, BLUE_D, WOOD, WOOD_D,
                      WHITE)

W, H = 800, 560


def frame(bg_top, bg_bottom):
    s = Svg(W, H)
    # Square corners: an opaque picture is copied without blending.
    rect(s, 0, 0, W, H, 0, fill=s.linear([(0, bg_top), (1, bg_bottom)]))
    return s


def pomegranate():
    s = frame("#fff1dc", "#f6d7b0")
    ellipse(s, 400, 470, 230, 30, fill=INK, op=0.15)
    circle(s, 400, 300, 180, fill=s.radial([(0, "#ff6b6b"), (1, RED_D)], fx=0.35, fy=0.3),
           stroke=INK, sw=6)
    poly(s, [(350, 140), (365, 90), (385, 125), (400, 80), (415, 125), (435, 90), (450, 140)],
         fill=RED_D, stroke=INK, sw=6)
    ellipse(s, 330, 230, 45, 28, fill=WHITE, op=0.35)
    # a cut slice beside it shows the seeds
    circle(s, 640, 400, 95, fill=CREAM, stroke=INK, sw=5)
    for i, (x, y) in enumerate([(610, 370), (645, 355), (675, 380), (600, 410), (635, 400),
                                (670, 420), (620, 445), (655, 450), (690, 400)]):
        ellipse(s, x, y, 13, 17, fill=RED if i % 2 else "#c81e3a", stroke=RED_D, sw=2)
    return s


def mountain():
    s = frame("#9fd3ff", "#e8f6ff")
    circle(s, 650, 120, 55, fill=GOLD_L)
    poly(s, [(40, 520), (400, 90), (760, 520)], fill=s.linear([(0, "#8a7a9a"), (1, "#4e3f66")]),
         stroke=INK, sw=6)
    poly(s, [(400, 90), (310, 200), (350, 190), (380, 225), (420, 190), (455, 215), (490, 200)],
         fill=WHITE, stroke=INK, sw=4)
    poly(s, [(0, 520), (200, 380), (380, 520)], fill="#6b5a84")
    rect(s, 0, 500, W, 60, 0, fill=GREEN_D)
    return s


def tea():
    s = frame("#fff6e0", "#eedcb5")
    ellipse(s, 400, 470, 230, 40, fill=WHITE, stroke=INK, sw=6)
    ellipse(s, 400, 462, 160, 22, fill=CREAM_D)
    # the slim-waisted glass
    path(s, "M300 120 C300 210 345 250 345 300 C345 360 300 390 305 455 L495 455 "
            "C500 390 455 360 455 300 C455 250 500 210 500 120 Z",
         fill="#ffffff", stroke=INK, sw=6, op=0.95)
    path(s, "M312 170 C318 225 352 258 352 300 C352 358 312 392 316 448 L484 448 "
            "C488 392 448 358 448 300 C448 258 482 225 488 170 Z", fill="#b4441a")
    ellipse(s, 400, 170, 88, 12, fill="#d9662b")
    ellipse(s, 400, 120, 100, 14, fill="none", stroke=INK, sw=5)
    for x in (590, 640):
        rect(s, x, 400, 42, 42, 6, fill=WHITE, stroke=INK, sw=4)
    return s


def flag():
    s = frame("#dff4ff", "#c5e4f5")
    rect(s, 118, 60, 12, 460, 6, fill=WOOD_D)
    x, y, w, h = 130, 90, 560, 330
    rect(s, x, y, w, h / 3, 0, fill="#239f40")
    rect(s, x, y + h / 3, w, h / 3, 0, fill=WHITE)
    rect(s, x, y + 2 * h / 3, w, h / 3, 0, fill="#da0000")
    # the emblem, drawn simply
    path(s, "M410 210 C385 225 385 265 410 282 C435 265 435 225 410 210 Z", fill="#da0000")
    path(s, "M385 215 C360 240 365 275 398 290", stroke="#da0000", sw=8)
    path(s, "M435 215 C460 240 455 275 422 290", stroke="#da0000", sw=8)
    rect(s, x, y, w, h, 0, stroke=INK, sw=6)
    return s


def goldfish():
    s = frame("#bfe9ff", "#5fb8e6")
    for cx, cy, r in ((150, 130, 14), (190, 90, 9), (620, 150, 12), (650, 110, 8)):
        circle(s, cx, cy, r, fill=WHITE, op=0.6)
    path(s, "M250 290 C300 170 520 170 560 290 C520 410 300 410 250 290 Z",
         fill=s.linear([(0, "#ffb347"), (1, "#ff6a00")]), stroke=INK, sw=6)
    path(s, "M255 290 L140 200 L165 290 L140 380 Z", fill="#ff8a1f", stroke=INK, sw=6)
    path(s, "M390 195 C410 150 460 160 470 205", fill="#ff8a1f", stroke=INK, sw=5)
    circle(s, 500, 265, 18, fill=WHITE, stroke=INK, sw=4)
    circle(s, 505, 265, 8, fill=INK)
    path(s, "M430 230 C455 260 455 320 430 350", stroke=GOLD_D, sw=5)
    rect(s, 0, 490, W, 70, 0, fill="#e9d8a6")
    for x in (120, 330, 600):
        path(s, "M%d 495 C%d 430 %d 420 %d 380" % (x, x - 20, x + 20, x), stroke=GREEN, sw=10)
    return s


def saturn():
    s = frame("#1c1440", "#3a2466")
    for i, (x, y) in enumerate([(80, 80), (700, 60), (650, 470), (120, 450), (260, 60), (560, 500),
                                (740, 250), (40, 280)]):
        circle(s, x, y, 4 if i % 2 else 6, fill=WHITE, op=0.8)
    ellipse(s, 400, 290, 330, 80, stroke="#e8c98a", sw=22, op=0.9)
    circle(s, 400, 280, 150, fill=s.radial([(0, "#ffe3a3"), (1, "#c9923e")], fx=0.35, fy=0.3),
           stroke=INK, sw=6)
    for dy in (-70, -20, 35, 85):
        path(s, "M%g %g C360 %g 440 %g %g %g" % (400 - 140 + abs(dy) * 0.3, 280 + dy, 280 + dy + 14,
                                                    280 + dy + 14, 400 + 140 - abs(dy) * 0.3, 280 + dy),
             stroke="#b07a2e", sw=6, op=0.6)
    # the ring's front half over the planet
    path(s, "M70 290 C120 360 680 360 730 290", stroke="#f4dca6", sw=22)
    return s


def snowflake():
    s = frame("#dff1ff", "#a9d6f5")
    cx, cy = 400, 280
    import math
    for k in range(6):
        a = math.radians(k * 60)
        ex, ey = cx + 200 * math.cos(a), cy + 200 * math.sin(a)
        path(s, "M%g %g L%g %g" % (cx, cy, ex, ey), stroke=WHITE, sw=22)
        path(s, "M%g %g L%g %g" % (cx, cy, ex, ey), stroke=BLUE, sw=8)
        for t, l in ((0.55, 60), (0.8, 40)):
            bx, by = cx + 200 * t * math.cos(a), cy + 200 * t * math.sin(a)
            for side in (-1, 1):
                b = a + side * math.radians(45)
                path(s, "M%g %g L%g %g" % (bx, by, bx + l * math.cos(b), by + l * math.sin(b)),
                     stroke=BLUE, sw=8)
    circle(s, cx, cy, 30, fill=WHITE, stroke=BLUE, sw=8)
    return s


def leaf():
    s = frame("#fffbe0", "#e4f3c4")
    circle(s, 660, 110, 60, fill=GOLD_L, stroke=GOLD, sw=5)
    path(s, "M140 440 C140 220 340 90 620 110 C640 360 460 470 140 440 Z",
         fill=s.linear([(0, "#7bd66b"), (1, GREEN_D)]), stroke=INK, sw=6)
    path(s, "M140 440 C300 340 440 240 620 110", stroke="#e8ffd8", sw=8)
    for t in (0.3, 0.5, 0.7):
        x = 140 + (620 - 140) * t
        y = 440 + (110 - 440) * t
        path(s, "M%g %g L%g %g" % (x, y, x - 30, y - 90), stroke="#e8ffd8", sw=5)
        path(s, "M%g %g L%g %g" % (x, y, x + 80, y + 30), stroke="#e8ffd8", sw=5)
    path(s, "M140 440 L90 500", stroke=WOOD, sw=12)
    return s


def colours():
    s = frame("#ffffff", "#f1ecf8")
    circle(s, 200, 280, 135, fill=BLUE, stroke=INK, sw=6)
    circle(s, 600, 280, 135, fill="#ffd400", stroke=INK, sw=6)
    # the plus between them
    rect(s, 355, 266, 90, 28, 8, fill=INK)
    rect(s, 386, 235, 28, 90, 8, fill=INK)
    return s


def primaries():
    s = frame("#ffffff", "#f1ecf8")
    for x, y, fill in ((270, 210, RED), (530, 210, "#ffd400"), (400, 400, BLUE)):
        circle(s, x, y, 125, fill=fill, stroke=INK, sw=6)
    return s


def rainbow():
    s = frame("#bfe4ff", "#eef8ff")
    colours_ = ["#e5484d", "#f5a623", "#ffd84d", "#3dbe6b", "#3a8dde", "#3b3fa0", "#8c4fd6"]
    for i, c in enumerate(colours_):
        r = 330 - i * 26
        path(s, "M%g 480 A%g %g 0 0 1 %g 480" % (400 - r, r, r, 400 + r), stroke=c, sw=26)
    for x, y, w in ((60, 430, 190), (560, 440, 200)):
        ellipse(s, x + w / 2, y + 20, w / 2, 40, fill=WHITE)
        circle(s, x + w * 0.35, y, 45, fill=WHITE)
        circle(s, x + w * 0.65, y - 5, 55, fill=WHITE)
    return s


def moon():
    s = frame("#120c2e", "#2b1b4a")
    for i, (x, y) in enumerate([(90, 90), (700, 80), (620, 460), (150, 470), (300, 70), (520, 130),
                                (720, 330), (60, 300)]):
        circle(s, x, y, 5 if i % 2 else 3, fill=WHITE, op=0.85)
    # the new crescent, as seen from Iran: lit on the right
    path(s, "M330 90 A200 200 0 1 1 330 470 A160 160 0 1 0 330 90 Z", fill=GOLD_L,
         stroke=GOLD, sw=6)
    return s


def cypress():
    s = frame("#d9f0ff", "#fff6e0")
    rect(s, 0, 470, W, 90, 0, fill="#d8b77a")
    rect(s, 388, 400, 24, 90, 6, fill=WOOD_D)
    path(s, "M400 40 C470 150 490 300 450 420 C430 440 370 440 350 420 C310 300 330 150 400 40 Z",
         fill=s.linear([(0, "#3f9b55"), (1, "#1d5e30")]), stroke=INK, sw=6)
    for y in (140, 220, 300, 370):
        path(s, "M%g %g C390 %g 410 %g %g %g" % (365, y, y + 25, y + 25, 435, y), stroke="#7fd08f",
             sw=5, op=0.7)
    for x in (160, 640):
        rect(s, x - 8, 420, 16, 60, 4, fill=WOOD_D)
        path(s, "M%d 250 C%d 320 %d 400 %d 430 L%d 430 C%d 400 %d 320 %d 250 Z" %
             (x, x + 45, x + 40, x + 25, x - 25, x - 40, x - 45, x), fill="#2f7a44", stroke=INK, sw=5)
    return s


def clock():
    s = frame("#fff1dc", "#f3d6a6")
    circle(s, 400, 280, 230, fill=WHITE, stroke=INK, sw=10)
    import math
    for k in range(12):
        a = math.radians(k * 30 - 90)
        r0 = 190 if k % 3 else 170
        path(s, "M%g %g L%g %g" % (400 + r0 * math.cos(a), 280 + r0 * math.sin(a),
                                   400 + 210 * math.cos(a), 280 + 210 * math.sin(a)),
             stroke=INK, sw=10 if k % 3 == 0 else 5)
    # three o'clock: the hour hand to the right, the minute hand up
    path(s, "M400 280 L530 280", stroke=INK, sw=18)
    path(s, "M400 280 L400 105", stroke=VIOLET, sw=11)
    circle(s, 400, 280, 16, fill=RED, stroke=INK, sw=4)
    return s


def triangles():
    s = frame("#f4f0ff", "#ddd3f5")
    shapes = [((120, 420), (260, 420), (190, 290), RED), ((300, 250), (420, 250), (360, 130), GOLD),
              ((470, 440), (650, 440), (560, 300), TEAL), ((600, 230), (720, 230), (660, 110), GREEN),
              ((80, 210), (200, 210), (140, 90), BLUE)]
    for a, b, c, col in shapes:
        poly(s, [a, b, c], fill=col, stroke=INK, sw=6)
    circle(s, 380, 400, 55, fill=VIOLET_L, stroke=INK, sw=6)
    rect(s, 470, 100, 90, 90, 10, fill=GOLD_L, stroke=INK, sw=6)
    return s


def dice():
    s = frame("#e9fbf4", "#bfe8d6")
    # a die seen from a corner: six in front, two at the side, three on top (one
    # and five face away, opposite six and two)
    poly(s, [(260, 200), (520, 200), (600, 120), (340, 120)], fill="#f3f3f3", stroke=INK, sw=6)
    rect(s, 260, 200, 260, 260, 24, fill=WHITE, stroke=INK, sw=6)
    poly(s, [(520, 200), (600, 120), (600, 380), (520, 460)], fill="#dedede", stroke=INK, sw=6)
    for x in (320, 460):
        for y in (250, 330, 410):
            circle(s, x, y, 20, fill=INK)
    for x, y in ((345, 180), (430, 160), (515, 140)):
        ellipse(s, x, y, 22, 12, fill=INK)
    ellipse(s, 548, 230, 10, 18, fill=INK)
    ellipse(s, 575, 345, 10, 18, fill=INK)
    return s


def stars():
    s = frame("#1f1650", "#3a2466")
    for cx, cy, r in ((140, 140, 60), (330, 110, 45), (560, 150, 70), (700, 320, 50), (470, 360, 60),
                      (240, 380, 55), (100, 320, 38)):
        poly(s, star_points(cx, cy, r, r * 0.45), fill=GOLD_L, stroke=GOLD_D, sw=5)
    return s


PICTURES = {
    "pomegranate": pomegranate, "mountain": mountain, "tea": tea, "flag": flag,
    "goldfish": goldfish, "saturn": saturn, "snowflake": snowflake, "leaf": leaf,
    "colours": colours, "primaries": primaries, "rainbow": rainbow, "moon": moon, "cypress": cypress, "clock": clock,
    "triangles": triangles, "dice": dice, "stars": stars,
}


def mc(question, choices, explanation, image=None):
    """A multiple-choice question; the first choice is the right one."""
    return {"Question": question, "Explanation": explanation, "Image": image or "",
            "isToF": False, "ToFAnswer": False,
            "Answers": [{"Text": t, "Correct": i == 0} for i, t in enumerate(choices)]}


def tof(question, answer, explanation, image=None):
    return {"Question": question, "Explanation": explanation, "Image": image or "",
            "isToF": True, "ToFAnswer": answer, "Answers": []}


DAYS = [
    # 1: culture and geography
    [
        mc("این میوه که در شب یلدا بر سفره می‌گذارند چه نام دارد؟", ["انار", "سیب", "گیلاس", "گوجه"],
           "انار از میوه‌های همیشگی سفره‌ی یلداست و دانه‌های سرخش را نشانه‌ی روشنایی می‌دانند.",
           "pomegranate"),
        tof("پایتخت ایران شهر تهران است.", True, "تهران از دوره‌ی قاجار پایتخت ایران است."),
        mc("بلندترین قله‌ی ایران کدام است؟", ["دماوند", "سبلان", "دنا", "علم‌کوه"],
           "دماوند با بیش از ۵۶۰۰ متر بلندی، بلندترین کوه ایران است.", "mountain"),
        mc("بزرگ‌ترین دریاچه‌ی جهان که در شمال ایران است چه نام دارد؟",
           ["دریای خزر", "دریاچه‌ی ارومیه", "خلیج فارس", "دریای عمان"],
           "دریای خزر بزرگ‌ترین پهنه‌ی آبیِ محصور در خشکی در سراسر جهان است."),
        tof("شاهنامه را سعدی سروده است.", False,
            "شاهنامه سروده‌ی فردوسی است؛ سعدی گلستان و بوستان را نوشته است."),
        mc("نوشیدنی درون این استکان کمرباریک چیست؟", ["چای", "دوغ", "شربت آلبالو", "قهوه"],
           "ایرانیان چای را بیشتر در استکان کمرباریک و با قند می‌نوشند.", "tea"),
        mc("نوروز در کدام روز سال جشن گرفته می‌شود؟",
           ["یکم فروردین", "یکم مهر", "سی‌ام اسفند", "یکم دی"],
           "نوروز روز یکم فروردین و آغاز بهار است."),
        tof("این پرچم ایران است.", True, "پرچم ایران سه رنگ سبز، سفید و سرخ دارد.", "flag"),
        mc("کدام شهر را «نصف جهان» می‌نامند؟", ["اصفهان", "شیراز", "تبریز", "یزد"],
           "اصفهان را به خاطر بناهای باشکوهش از دوره‌ی صفوی «نصف جهان» می‌خوانند."),
        mc("ماهی قرمز را معمولاً بر کدام سفره می‌گذارند؟",
           ["سفره‌ی هفت‌سین", "سفره‌ی شب یلدا", "سفره‌ی افطار", "سفره‌ی چهارشنبه‌سوری"],
           "ماهی قرمز در تنگ آب، نشانه‌ی زندگی و شادابی بر سفره‌ی هفت‌سین نوروز است.", "goldfish"),
        tof("خلیج فارس در شمال ایران است.", False,
            "خلیج فارس در جنوب ایران و میان ایران و شبه‌جزیره‌ی عربستان است؛ در شمال، دریای خزر است."),
    ],
    # 2: science
    [
        mc("این سیاره که حلقه‌های درخشانی دارد کدام است؟", ["زحل", "مریخ", "زهره", "عطارد"],
           "زحل حلقه‌هایی از یخ و سنگ دارد که از زمین هم با تلسکوپ دیده می‌شوند.", "saturn"),
        tof("آب خالص در صفر درجه‌ی سانتی‌گراد یخ می‌زند.", True,
            "دمای یخ‌زدن آب خالص در فشار معمولی هوا صفر درجه‌ی سانتی‌گراد است.", "snowflake"),
        mc("نزدیک‌ترین ستاره به زمین کدام است؟", ["خورشید", "ستاره‌ی قطبی", "شباهنگ", "زهره"],
           "خورشید خودش یک ستاره است و از همه‌ی ستاره‌ها به ما نزدیک‌تر است."),
        mc("گیاهان در برگ‌هایشان با کمک نور خورشید چه می‌سازند؟", ["قند و غذا", "سنگ", "نمک", "آهن"],
           "گیاهان با نور خورشید، آب و کربن دی‌اکسید در برگ‌ها قند می‌سازند که به آن فتوسنتز می‌گویند.",
           "leaf"),
        tof("ماه از خودش نور دارد.", False, "ماه نوری از خودش ندارد و نور خورشید را بازمی‌تاباند."),
        mc("اگر این دو رنگ را با هم بیامیزید چه رنگی به دست می‌آید؟", ["سبز", "نارنجی", "بنفش", "قهوه‌ای"],
           "آمیختن آبی و زرد، رنگ سبز می‌سازد.", "colours"),
        mc("بدن انسان بزرگسال چند استخوان دارد؟", ["۲۰۶", "۱۰۶", "۳۰۶", "۵۰"],
           "اسکلت انسان بزرگسال ۲۰۶ استخوان دارد؛ نوزاد استخوان‌های بیشتری دارد که بعدها به هم جوش می‌خورند."),
        tof("نهنگ‌ها ماهی هستند.", False, "نهنگ پستاندار است، با شش نفس می‌کشد و به بچه‌اش شیر می‌دهد."),
        mc("برای نفس کشیدن به کدام گاز نیاز داریم؟", ["اکسیژن", "هلیم", "نیتروژن", "کربن دی‌اکسید"],
           "بدن ما اکسیژن هوا را می‌گیرد و کربن دی‌اکسید را بیرون می‌دهد."),
        mc("رنگین‌کمان چند رنگ دارد؟", ["هفت", "پنج", "سه", "ده"],
           "سرخ، نارنجی، زرد، سبز، آبی، نیلی و بنفش: هفت رنگ رنگین‌کمان.", "rainbow"),
        tof("صدا در خلأ منتشر نمی‌شود.", True, "صدا برای پخش شدن به هوا، آب یا جسمی دیگر نیاز دارد؛ در خلأ چیزی نیست که بلرزد."),
        mc("به این شکل ماه در آغاز ماه‌های قمری چه می‌گویند؟", ["هلال", "بدر", "ماه‌گرفتگی", "خورشیدگرفتگی"],
           "هلال، باریکه‌ی روشن ماه در نخستین شب‌های ماه قمری است.", "moon"),
    ],
    # 3: Persian language and literature
    [
        mc("مثنوی معنوی سروده‌ی کیست؟", ["مولوی", "حافظ", "خیام", "نظامی"],
           "مثنوی معنوی را جلال‌الدین محمد بلخی، مولوی، در شش دفتر سروده است."),
        tof("در بیشتر کتاب‌های درسی، الفبای فارسی ۳۲ حرف دارد.", True,
            "بیشتر کتاب‌های درسی ۳۲ حرف می‌شمارند که چهار حرف پ، چ، ژ و گ ویژه‌ی فارسی است؛ "
            "برخی «ء» را هم حرف سی‌وسوم می‌دانند."),
        mc("متضاد «روشن» کدام است؟", ["تاریک", "درخشان", "سپید", "تابان"],
           "درخشان و تابان هم‌معنی روشن‌اند و تاریک متضاد آن است."),
        mc("در شعر فارسی قامت بلند و راست را به کدام درخت مانند می‌کنند؟", ["سرو", "بید", "چنار", "انجیر"],
           "سرو همیشه سبز و راست‌قامت است و شاعران یارِ بلندبالا را «سروقد» خوانده‌اند.", "cypress"),
        tof("آرامگاه حافظ در شیراز است.", True, "آرامگاه حافظ، حافظیه، در شهر شیراز است."),
        mc("کدام حرف در الفبای فارسی هست ولی در الفبای عربی نیست؟", ["گ", "ع", "ض", "ث"],
           "گ، پ، چ و ژ حرف‌های ویژه‌ی الفبای فارسی‌اند."),
        mc("معنی «آسمان‌خراش» چیست؟", ["ساختمان بسیار بلند", "ابر سیاه", "هواپیمای جنگی", "کوه بلند"],
           "به ساختمان‌های بسیار بلند شهرها آسمان‌خراش می‌گویند."),
        mc("واژه‌ی «انار» چند حرف دارد؟", ["چهار", "سه", "پنج", "شش"],
           "انار از چهار حرف ا، ن، ا و ر ساخته شده است.", "pomegranate"),
        mc("جمع عربی «کتاب» که در فارسی هم به کار می‌رود کدام است؟", ["کتب", "کاتبان", "مکتوب", "کتیبه"],
           "«کتب» جمع عربی کتاب است؛ در فارسی «کتاب‌ها» هم می‌گوییم."),
        tof("گلستان را فردوسی نوشته است.", False, "گلستان نوشته‌ی سعدی شیرازی است."),
        mc("ساعتِ این تصویر ساعت چند را نشان می‌دهد؟", ["سه", "نه", "دوازده", "شش"],
           "عقربه‌ی کوچک روی سه و عقربه‌ی بزرگ روی دوازده است: ساعت سه.", "clock"),
        mc("«کوه» با کدام واژه هم‌قافیه است؟", ["اندوه", "کوچه", "کاه", "کود"],
           "کوه و اندوه هر دو به «وه» پایان می‌یابند و هم‌قافیه‌اند.", "mountain"),
    ],
    # 4: numbers and puzzles
    [
        mc("در این تصویر چند مثلث می‌بینید؟", ["پنج", "چهار", "شش", "سه"],
           "پنج مثلث رنگی در تصویر هست؛ دایره و مربع را نباید شمرد.", "triangles"),
        tof("هر مربع چهار ضلع برابر دارد.", True, "مربع چهار ضلع برابر و چهار زاویه‌ی قائمه دارد."),
        mc("حاصل ۷ × ۸ چند است؟", ["۵۶", "۴۸", "۶۴", "۵۴"], "هفت ضرب در هشت می‌شود پنجاه و شش."),
        mc("مجموع عددهای دو وجه روبه‌روی هم در تاس همیشه چند است؟", ["۷", "۶", "۸", "۱۲"],
           "در تاس، یک روبه‌روی شش، دو روبه‌روی پنج و سه روبه‌روی چهار است.", "dice"),
        tof("عدد ۹ عددی اول است.", False, "۹ بر ۳ بخش‌پذیر است، پس اول نیست."),
        mc("اگر این ساعت دو ساعت جلو برود، ساعت چند می‌شود؟", ["پنج", "یک", "چهار", "شش"],
           "ساعت سه است و دو ساعت بعد ساعت پنج می‌شود.", "clock"),
        mc("یک ساعت چند دقیقه است؟", ["۶۰", "۱۰۰", "۳۰", "۲۴"], "هر ساعت شصت دقیقه و هر دقیقه شصت ثانیه است."),
        mc("در این تصویر چند ستاره هست؟", ["هفت", "شش", "هشت", "پنج"],
           "هفت ستاره‌ی زرد در آسمان تصویر است.", "stars"),
        tof("مجموع زاویه‌های هر مثلث ۱۸۰ درجه است.", True,
            "مجموع سه زاویه‌ی هر مثلثی ۱۸۰ درجه است."),
        mc("نصف ۵۰ چند است؟", ["۲۵", "۲۰", "۳۰", "۱۵"], "پنجاه تقسیم بر دو می‌شود بیست و پنج."),
        tof("تاس معمولی هشت وجه دارد.", False, "تاس معمولی مکعب است و شش وجه دارد.", "dice"),
    ],
    # 5: nature and animals
    [
        mc("ماهی با کدام اندام در آب نفس می‌کشد؟", ["آبشش", "شش", "پوست", "باله"],
           "ماهی با آبشش اکسیژنِ حل‌شده در آب را می‌گیرد.", "goldfish"),
        tof("یوزپلنگ ایرانی در خطر نابودی است.", True,
            "تنها شمار اندکی یوزپلنگ ایرانی در طبیعت مانده است و حفاظت از آن‌ها بسیار مهم است."),
        mc("رنگ سبز برگ‌ها از چیست؟", ["سبزینه", "آب", "نمک", "خاک"],
           "سبزینه یا کلروفیل، ماده‌ی سبز برگ است که نور خورشید را می‌گیرد.", "leaf"),
        mc("تندروترین جانور خشکی کدام است؟", ["یوزپلنگ", "اسب", "شیر", "آهو"],
           "یوزپلنگ در دویدن‌های کوتاه به بیش از صد کیلومتر در ساعت می‌رسد."),
        tof("زنبور عسل هشت پا دارد.", False,
            "زنبور عسل شش پا دارد و حشره است؛ عنکبوت است که هشت پا دارد."),
        mc("سرو کهن‌سال ابرکوه در کدام استان است؟", ["یزد", "فارس", "کرمان", "اصفهان"],
           "سرو ابرکوه در استان یزد از کهن‌ترین درختان زنده‌ی جهان است.", "cypress"),
        mc("کدام پرنده شب‌ها شکار می‌کند و سرش را بسیار می‌چرخاند؟", ["جغد", "کبوتر", "گنجشک", "طوطی"],
           "جغد شکارچی شب است و می‌تواند سرش را تا سه‌چهارم دور بچرخاند."),
        tof("شتر در کوهانش آب ذخیره می‌کند.", False, "کوهان شتر بیشتر چربی است، نه آب."),
        mc("چرا برف بالای کوه‌های بلند دیرتر آب می‌شود؟",
           ["هوا آن بالا سردتر است", "خورشید به آن‌جا نمی‌تابد", "باد نمی‌وزد", "باران نمی‌بارد"],
           "هرچه بالاتر برویم هوا سردتر می‌شود، برای همین قله‌ها دیرتر از برف خالی می‌شوند.", "mountain"),
        mc("کدام پرنده نمی‌تواند پرواز کند؟", ["شترمرغ", "عقاب", "پرستو", "لک‌لک"],
           "شترمرغ بزرگ‌ترین پرنده است، پرواز نمی‌کند ولی بسیار تند می‌دود."),
        tof("دانه‌ی برف شش پر دارد.", True, "بلورهای یخ شش‌گوشه‌اند و دانه‌ی برف هم شش پر دارد.",
            "snowflake"),
    ],
    # 6: history and Iranian art
    [
        mc("تخت جمشید در کدام استان است؟", ["فارس", "اصفهان", "خوزستان", "کرمان"],
           "تخت جمشید، یکی از پایتخت‌های هخامنشیان، در نزدیکی شیراز در استان فارس است."),
        tof("نگارگری یا مینیاتور از هنرهای ایرانی است.", True,
            "نگارگری ایرانی با رنگ‌های روشن و نقش‌های ظریف در کتاب‌های کهن دیده می‌شود."),
        mc("کدام استان ایران به باغ‌های چای نام‌آور است؟", ["گیلان", "یزد", "سیستان و بلوچستان", "هرمزگان"],
           "بیشتر باغ‌های چای ایران در گیلان، به‌ویژه لاهیجان، است.", "tea"),
        mc("کدام‌یک از این سازها ایرانی است؟", ["تار", "پیانو", "ویولن", "ساکسیفون"],
           "تار از سازهای زهی اصیل موسیقی ایرانی است."),
        tof("پرچم ایران چهار رنگ دارد.", False, "پرچم ایران سه رنگ دارد: سبز، سفید و سرخ.", "flag"),
        mc("کدام مسجد در میدان نقش جهان اصفهان است؟",
           ["مسجد شیخ لطف‌الله", "مسجد گوهرشاد", "مسجد نصیرالملک", "مسجد کبود"],
           "مسجد شیخ لطف‌الله روبه‌روی کاخ عالی‌قاپو در میدان نقش جهان است."),
        mc("خیام جز شاعری در کدام دانش نام‌آور بود؟", ["ریاضی و نجوم", "پزشکی", "معماری", "موسیقی"],
           "خیام ریاضی‌دان و ستاره‌شناس بود و در ساختن تقویم جلالی دست داشت."),
        tof("کوروش بزرگ بنیان‌گذار شاهنشاهی هخامنشی است.", True,
            "کوروش بزرگ در سده‌ی ششم پیش از میلاد شاهنشاهی هخامنشی را بنیان گذاشت."),
        mc("شهر ساوه به کدام میوه شهره است؟", ["انار", "خرما", "پرتقال", "موز"],
           "انار ساوه در سراسر ایران نام‌آور است.", "pomegranate"),
        mc("بادگیرها را بیشتر در کدام شهر می‌بینیم؟", ["یزد", "رشت", "ساری", "بندر انزلی"],
           "بادگیرها هوای خنک را به خانه‌های شهرهای گرم و خشکی مانند یزد می‌رسانند."),
        tof("کوه دماوند در رشته‌کوه زاگرس است.", False, "دماوند در رشته‌کوه البرز است.", "mountain"),
    ],
    # 7: general knowledge
    [
        mc("زحل چندمین سیاره از خورشید است؟", ["ششمین", "پنجمین", "سومین", "هشتمین"],
           "به ترتیب: عطارد، زهره، زمین، مریخ، مشتری و زحل که ششمین است.", "saturn"),
        tof("سال کبیسه ۳۶۴ روز دارد.", False,
            "سال کبیسه ۳۶۶ روز دارد، یعنی یک روز بیشتر از سال معمولی."),
        mc("رنگین‌کمان بیشتر کی دیده می‌شود؟",
           ["پس از باران، وقتی خورشید می‌تابد", "نیمه‌شب", "در مه غلیظ", "هنگام ماه‌گرفتگی"],
           "نور خورشید در قطره‌های باران می‌شکند و رنگین‌کمان را می‌سازد.", "rainbow"),
        mc("واحد پول ایران چیست؟", ["ریال", "دینار", "درهم", "لیر"],
           "واحد رسمی پول ایران ریال است و در گفت‌وگوی روزانه تومان هم می‌گوییم."),
        tof("عقربه‌ی کوچک ساعت، ساعت را نشان می‌دهد.", True,
            "عقربه‌ی کوچک، ساعت را و عقربه‌ی بزرگ، دقیقه را نشان می‌دهد.", "clock"),
        mc("بزرگ‌ترین قاره‌ی جهان کدام است؟", ["آسیا", "آفریقا", "اروپا", "اقیانوسیه"],
           "آسیا هم بزرگ‌ترین و هم پرجمعیت‌ترین قاره است."),
        mc("در نقاشی، سرخ و آبی و زرد را چه می‌نامند؟",
           ["رنگ‌های اصلی", "رنگ‌های سرد", "رنگ‌های فرعی", "رنگ‌های خنثی"],
           "رنگ‌های دیگر را می‌توان از آمیختن این سه رنگ اصلی ساخت.", "primaries"),
        tof("اقیانوس اطلس بزرگ‌ترین اقیانوس زمین است.", False,
            "بزرگ‌ترین اقیانوس زمین اقیانوس آرام است که از همه‌ی خشکی‌های زمین روی هم بزرگ‌تر است."),
        mc("شکلی که سه ضلع دارد چه نام دارد؟", ["مثلث", "مربع", "دایره", "پنج‌ضلعی"],
           "مثلث سه ضلع و سه زاویه دارد.", "triangles"),
        mc("در فوتبال هر تیم چند بازیکن در زمین دارد؟", ["یازده", "ده", "نه", "هفت"],
           "هر تیم فوتبال یازده بازیکن دارد که یکی دروازه‌بان است."),
        tof("یخ از آب سبک‌تر است و روی آب می‌ماند.", True,
            "حجم آب هنگام یخ‌زدن کمی بیشتر می‌شود، برای همین یخ از آبِ هم‌حجمش سبک‌تر است و روی آب می‌ماند.", "snowflake"),
        mc("ماهی با کدام اندام در آب شنا می‌کند و جهتش را عوض می‌کند؟", ["باله", "آبشش", "فلس", "دندان"],
           "ماهی با باله‌ها و باله‌ی دمش شنا می‌کند و به هر سو می‌چرخد.", "goldfish"),
    ],
]

# The exam shipped with the game: ten questions, played when no download is possible.
OFFLINE = [DAYS[0][0], DAYS[0][1], DAYS[1][0], DAYS[1][4], DAYS[2][3], DAYS[3][0], DAYS[3][2],
           DAYS[4][7], DAYS[5][9], DAYS[6][3]]


def with_images(questions, make_ref):
    out = []
    for q in questions:
        q = dict(q)
        if q["Image"]:
            q["Image"] = make_ref(q["Image"])
        out.append(q)
    return out


def write_json(path, questions):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"Questions": questions}, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    exam_dir = os.path.join(root, "server", "exam")
    svg_dir = os.path.join(exam_dir, "svg")
    os.makedirs(svg_dir, exist_ok=True)
    for name, draw in sorted(PICTURES.items()):
        with open(os.path.join(svg_dir, name + ".svg"), "w") as f:
            f.write(draw().text())
    for i, day in enumerate(DAYS):
        write_json(os.path.join(exam_dir, "day%d.json" % (i + 1)),
                   with_images(day, lambda n: "{server}/exam/img/%s.png" % n))
    write_json(os.path.join(root, "assets", "exam", "offline.json"),
               with_images(OFFLINE, lambda n: n + ".png"))
    used = sum(1 for d in DAYS for q in d if q["Image"])
    total = sum(len(d) for d in DAYS)
    print("make_exam: %d exams, %d questions, %d with pictures, %d pictures"
          % (len(DAYS), total, used, len(PICTURES)))


if __name__ == "__main__":
    main()
