#!/usr/bin/env python3
"""Computes the dates of the lunar new year (春节) for a range of Gregorian years.

Prints one line "YYYY-MM-DD" per year, or with --cpp the rows of the table in
src/tally/lunar_calendar.cpp (ten years a row, each date as month * 100 + day). Standard library
only; run it to check or extend that table:

    python3 scripts/lunar_new_year.py 1900 2101 --cpp

Method (the rules of the Chinese calendar as the national standard GB/T 33661-2017 states
them, with the astronomy of J. Meeus, "Astronomical Algorithms", 2nd ed., 1998):
- A month starts on the civil day of a new moon (ch. 49, with its planetary terms).
- The month holding the winter solstice (apparent solar longitude 270 degrees, ch. 25) is
  month 11. When 13 months start from one month 11 up to (not including) the next, the first
  of them whose days hold no principal term (solar longitude a multiple of 30 degrees) is a
  leap month. The new year is the start of the second month after month 11, not counting a
  leap month.
- Days are civil days of China: UTC+8 from 1929, Beijing local mean time (116°25' E,
  UTC+7:45:40) before.
- Dynamical time becomes universal time with the delta-T polynomials of Espenak and Meeus
  (NASA, "Five Millennium Canon of Solar Eclipses", 2006).
The solar longitude of ch. 25 is good to about 0.01 degree (about 15 minutes of time), the new
moons to well under a minute. --check lists every year whose date moves when the solar terms
are shifted by half an hour or the new moons by five minutes, so that such a year can be looked
at with a finer ephemeris. For 1900-2101 these are 1954, 1985 and 2027, each of which agrees
with the dates in public use.
"""

import math
import sys


def sin_deg(x):
    return math.sin(math.radians(x))


def delta_t_seconds(year):
    y = year
    if y < 1900:
        t = y - 1860
        return (7.62 + 0.5737 * t - 0.251754 * t**2 + 0.01680668 * t**3
                - 0.0004473624 * t**4 + t**5 / 233174)
    if y < 1920:
        t = y - 1900
        return -2.79 + 1.494119 * t - 0.0598939 * t**2 + 0.0061966 * t**3 - 0.000197 * t**4
    if y < 1941:
        t = y - 1920
        return 21.20 + 0.84493 * t - 0.076100 * t**2 + 0.0020936 * t**3
    if y < 1961:
        t = y - 1950
        return 29.07 + 0.407 * t - t**2 / 233 + t**3 / 2547
    if y < 1986:
        t = y - 1975
        return 45.45 + 1.067 * t - t**2 / 260 - t**3 / 718
    if y < 2005:
        t = y - 2000
        return (63.86 + 0.3345 * t - 0.060374 * t**2 + 0.0017275 * t**3
                + 0.000651814 * t**4 + 0.00002373599 * t**5)
    if y < 2050:
        t = y - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t**2
    u = (y - 1820) / 100
    return -20 + 32 * u**2 - 0.5628 * (2150 - y)


def jd_to_date(jd):
    """Civil date of a Julian day number (the day that starts at jd - 0.5)."""
    z = math.floor(jd + 0.5)
    alpha = math.floor((z - 1867216.25) / 36524.25)
    a = z + 1 + alpha - math.floor(alpha / 4)
    b = a + 1524
    c = math.floor((b - 122.1) / 365.25)
    d = math.floor(365.25 * c)
    e = math.floor((b - d) / 30.6001)
    day = b - d - math.floor(30.6001 * e)
    month = e - 1 if e < 14 else e - 13
    year = c - 4716 if month > 2 else c - 4715
    return year, month, day


def date_to_jd(year, month, day):
    if month <= 2:
        year -= 1
        month += 12
    a = year // 100
    b = 2 - a + a // 4
    return math.floor(365.25 * (year + 4716)) + math.floor(30.6001 * (month + 1)) + day + b - 1524.5


def decimal_year(jde):
    return 2000.0 + (jde - 2451545.0) / 365.25


def local_day(jde):
    """The civil day number in China of an instant in dynamical time, and how far it lies from
    the nearest midnight, in minutes."""
    ut = jde - delta_t_seconds(decimal_year(jde)) / 86400.0
    year = jd_to_date(ut)[0]
    offset_hours = 8.0 if year >= 1929 else (7 + 45 / 60 + 40 / 3600)
    local = ut + offset_hours / 24.0 + 0.5
    day = math.floor(local)
    fraction = local - day
    return day, min(fraction, 1 - fraction) * 1440


def new_moon_jde(k):
    t = k / 1236.85
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t**2 - 0.000000150 * t**3
           + 0.00000000073 * t**4)
    e = 1 - 0.002516 * t - 0.0000074 * t**2
    m = 2.5534 + 29.10535670 * k - 0.0000014 * t**2 - 0.00000011 * t**3
    mp = (201.5643 + 385.81693528 * k + 0.0107582 * t**2 + 0.00001238 * t**3
          - 0.000000058 * t**4)
    f = (160.7108 + 390.67050284 * k - 0.0016118 * t**2 - 0.00000227 * t**3
         + 0.000000011 * t**4)
    om = 124.7746 - 1.56375588 * k + 0.0020672 * t**2 + 0.00000215 * t**3
    jde += (-0.40720 * sin_deg(mp)
            + 0.17241 * e * sin_deg(m)
            + 0.01608 * sin_deg(2 * mp)
            + 0.01039 * sin_deg(2 * f)
            + 0.00739 * e * sin_deg(mp - m)
            - 0.00514 * e * sin_deg(mp + m)
            + 0.00208 * e * e * sin_deg(2 * m)
            - 0.00111 * sin_deg(mp - 2 * f)
            - 0.00057 * sin_deg(mp + 2 * f)
            + 0.00056 * e * sin_deg(2 * mp + m)
            - 0.00042 * sin_deg(3 * mp)
            + 0.00042 * e * sin_deg(m + 2 * f)
            + 0.00038 * e * sin_deg(m - 2 * f)
            - 0.00024 * e * sin_deg(2 * mp - m)
            - 0.00017 * sin_deg(om)
            - 0.00007 * sin_deg(mp + 2 * m)
            + 0.00004 * sin_deg(2 * mp - 2 * f)
            + 0.00004 * sin_deg(3 * m)
            + 0.00003 * sin_deg(mp + m - 2 * f)
            + 0.00003 * sin_deg(2 * mp + 2 * f)
            - 0.00003 * sin_deg(mp + m + 2 * f)
            + 0.00003 * sin_deg(mp - m + 2 * f)
            - 0.00002 * sin_deg(mp - m - 2 * f)
            - 0.00002 * sin_deg(3 * mp + m)
            + 0.00002 * sin_deg(4 * mp))
    planetary = [
        (0.000325, 299.77 + 0.107408 * k - 0.009173 * t**2),
        (0.000165, 251.88 + 0.016321 * k),
        (0.000164, 251.83 + 26.651886 * k),
        (0.000126, 349.42 + 36.412478 * k),
        (0.000110, 84.66 + 18.206239 * k),
        (0.000062, 141.74 + 53.303771 * k),
        (0.000060, 207.14 + 2.453732 * k),
        (0.000056, 154.84 + 7.306860 * k),
        (0.000047, 34.52 + 27.261239 * k),
        (0.000042, 207.19 + 0.121824 * k),
        (0.000040, 291.34 + 1.844379 * k),
        (0.000037, 161.72 + 24.198154 * k),
        (0.000035, 239.56 + 25.513099 * k),
        (0.000023, 331.55 + 3.592518 * k),
    ]
    jde += sum(c * sin_deg(a) for c, a in planetary)
    return jde


def solar_longitude(jde):
    """Apparent geocentric longitude of the Sun, degrees (Meeus ch. 25, lower accuracy)."""
    t = (jde - 2451545.0) / 36525.0
    l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t**2
    m = 357.52911 + 35999.05029 * t - 0.0001537 * t**2
    c = ((1.914602 - 0.004817 * t - 0.000014 * t**2) * sin_deg(m)
         + (0.019993 - 0.000101 * t) * sin_deg(2 * m)
         + 0.000289 * sin_deg(3 * m))
    omega = 125.04 - 1934.136 * t
    return (l0 + c - 0.00569 - 0.00478 * sin_deg(omega)) % 360.0


def solar_term_jde(year, longitude):
    """The instant between 20 March of `year` and that of the next year when the Sun reaches
    `longitude`."""
    # Start from the mean position and refine; the Sun moves about 0.9856 degree a day.
    jde = date_to_jd(year, 3, 20) + ((longitude - 0.0) % 360.0) * 365.2422 / 360.0
    for _ in range(20):
        delta = (longitude - solar_longitude(jde) + 180.0) % 360.0 - 180.0
        jde += delta * 365.2422 / 360.0
        if abs(delta) < 1e-7:
            break
    return jde


class Events:
    """Civil days of events, each kind of event moved by a number of minutes when a check asks
    how much a date depends on the accuracy of the astronomy."""

    def __init__(self, term_shift=0.0, moon_shift=0.0):
        self.shift = {"term": term_shift / 1440.0, "moon": moon_shift / 1440.0}

    def day(self, jde, what):
        return local_day(jde + self.shift[what])[0]


def first_k_after(jde):
    return math.floor((jde - 2451550.09766) / 29.530588861) - 2


def month_starts(events, from_jde, count):
    """The civil days of `count` new moons, the first one on or before the day of `from_jde`."""
    target = events.day(from_jde, "term")
    k = first_k_after(from_jde)
    while events.day(new_moon_jde(k + 1), "moon") <= target:
        k += 1
    while events.day(new_moon_jde(k), "moon") > target:
        k -= 1
    return [events.day(new_moon_jde(k + i), "moon") for i in range(count)]


def new_year_day(events, year):
    solstice = solar_term_jde(year - 1, 270.0)
    next_solstice = solar_term_jde(year, 270.0)
    starts = month_starts(events, solstice, 15)
    next_month11 = month_starts(events, next_solstice, 1)[0]
    months = starts.index(next_month11)
    leap = None
    if months == 13:
        # The terms from this solstice to the next: 270 to 330 still count from last March.
        terms = [events.day(solar_term_jde(year - 1 if lon >= 270 else year, lon), "term")
                 for lon in (270, 300, 330, 0, 30, 60, 90, 120, 150, 180, 210, 240)]
        terms += [events.day(next_solstice, "term")]
        for i in range(1, 13):
            if not any(starts[i] <= t < starts[i + 1] for t in terms):
                leap = i
                break
    return starts[3] if leap is not None and leap <= 2 else starts[2]


def main(argv):
    first, last = int(argv[1]), int(argv[2])
    cpp = "--cpp" in argv
    check = "--check" in argv
    events = Events()
    # Solar terms may be off by up to about a quarter of an hour, new moons by well under a
    # minute, and delta-T a century ahead by minutes: a date that survives these shifts does not
    # hang on the accuracy of the astronomy.
    shifted = [Events(t, m) for t in (-30, 0, 30) for m in (-5, 0, 5) if t or m]
    row = []
    for year in range(first, last + 1):
        day = new_year_day(events, year)
        y, m, d = jd_to_date(day)
        if cpp:
            # Ten years a row, each date as month * 100 + day.
            row.append(f"{m * 100 + d}")
            if len(row) == 10 or year == last:
                print("    " + ", ".join(row) + f", // {year - len(row) + 1}")
                row = []
        else:
            print(f"{y:04d}-{m:02d}-{d:02d}")
        if check:
            for other in shifted:
                if new_year_day(other, year) != day:
                    print(f"sensitive: {year} (terms {other.shift['term'] * 1440:+.0f} min, "
                          f"new moons {other.shift['moon'] * 1440:+.0f} min)", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: lunar_new_year.py FIRST LAST [--cpp] [--check]")
    main(sys.argv)
