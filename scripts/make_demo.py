#!/usr/bin/python3
"""Writes the demo project into resources/demo/.

  Catalogo.xlsx   the catalogue: sheets "Arredo", "Illuminazione", "Tessili"
  Listino.xlsx    the accessories price list: sheet "Accessori"
  Immagini/       one picture per family and colour, named in the "Immagine" column
  Impaginati/     the project's layout documents (empty files: the layout program is
                  simulated and keeps its documents elsewhere)
  Demo.zuz.in     the project file with @DEMO_DIR@ where the build puts the demo folder
  manifest.tsv    what the tests check the installed demo against (codes, families,
                  pictures, column titles and a SHA-256 of each workbook)

Everything is deterministic: run it again and the files come out byte for byte the
same. Needs Debian's python3-xlsxwriter and python3-pil (run with /usr/bin/python3).
"""
import datetime
import hashlib
import os
import random

import xlsxwriter
from PIL import Image, ImageDraw

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "demo"))
PICTURES = "Immagini"
DOCUMENTS = "Impaginati"
LAYOUT_DOCUMENTS = ["Catalogo Casa Lario 2027.indd", "Listino accessori 2027.indd"]
CREATED = datetime.datetime(2026, 12, 14, 9, 0, 0)

# ---------------------------------------------------------------------------------------
# Colours of the products: name shown in the "Colore" column and the RGB of the drawing.

COLOURS = {
    "Bianco": "#f2f0eb", "Avorio": "#ece3cf", "Sabbia": "#d9c6a5", "Tortora": "#a89a8a",
    "Grigio perla": "#bfc2c4", "Antracite": "#4a4e52", "Nero": "#2b2b2d", "Blu notte": "#2c3e63",
    "Azzurro polvere": "#8fb1c9", "Verde salvia": "#9caf88", "Verde bosco": "#3f5d45",
    "Terracotta": "#c56a4a", "Senape": "#d4a23a", "Rosso mattone": "#9e3b2f", "Rosa cipria": "#e3b7ae",
    "Rovere naturale": "#c9a06b", "Noce canaletto": "#6b4530", "Frassino sbiancato": "#e0d2b8",
    "Ottone": "#c9a24b", "Rame": "#b8734a", "Cromo": "#c8ccd0",
}

# ---------------------------------------------------------------------------------------
# Product families. Each sheet lists its families in order; the rows of a family stay
# together, so the grouping column shows one block per family.

NAMES = ["Aurora", "Brera", "Capri", "Dolomiti", "Elba", "Fiordaliso", "Garda", "Iseo", "Luna",
         "Marea", "Nettuno", "Oriente", "Portofino", "Ravello", "Riva", "Siena", "Sole", "Tirreno",
         "Vela", "Verona", "Zefiro", "Amalfi", "Asolo", "Bormio", "Cortina", "Ischia", "Lipari",
         "Maiori", "Noli", "Orta", "Positano", "Salina", "Stresa", "Torcello", "Urbino", "Vernazza"]


def fam(slug, name, abbr, shape, types, materials, colours, dims, price, features, extra=None, special=None):
    """special: product type -> (dimensions, price range) where the type differs from its family"""
    return dict(slug=slug, name=name, abbr=abbr, shape=shape, types=types, materials=materials,
                colours=colours, dims=dims, price=price, features=features, extra=extra or [],
                special=special or {})


def box(lo_l, hi_l, lo_p, hi_p, lo_h, hi_h, step=5):
    def make(rng):
        pick = lambda lo, hi: rng.randrange(lo, hi + 1, step)
        return f"L {pick(lo_l, hi_l)} × P {pick(lo_p, hi_p)} × H {pick(lo_h, hi_h)} cm"
    return make


def round_lamp(lo_d, hi_d, lo_h, hi_h):
    def make(rng):
        return f"Ø {rng.randrange(lo_d, hi_d + 1, 2)} × H {rng.randrange(lo_h, hi_h + 1, 2)} cm"
    return make


def flat(sizes):
    return lambda rng: rng.choice(sizes)


def sizes(by_type):
    """Textiles: the sizes offered for each product type, the price range of the family."""
    return {kind: (flat(choices), None) for kind, choices in by_type.items()}


ARREDO = [
    fam("divani", "Divani", "DIV", "sofa",
        ["Divano 2 posti", "Divano 3 posti", "Divano angolare", "Divano letto", "Chaise longue"],
        ["Tessuto sfoderabile", "Velluto", "Pelle pieno fiore", "Lino lavato", "Bouclé"],
        ["Grigio perla", "Blu notte", "Verde salvia", "Terracotta", "Sabbia"],
        box(160, 320, 85, 170, 75, 95), (890, 3400),
        ["seduta in piuma d'oca", "cuscini sfoderabili", "piedini in rovere", "schienale reclinabile",
         "imbottitura in memory foam"]),
    fam("poltrone", "Poltrone", "POL", "armchair",
        ["Poltrona", "Poltrona relax", "Poltroncina", "Pouf"],
        ["Velluto", "Bouclé", "Pelle", "Tessuto tecnico"],
        ["Senape", "Verde bosco", "Rosa cipria", "Avorio"],
        box(60, 95, 60, 95, 40, 105), (190, 1450),
        ["braccioli imbottiti", "base girevole", "schienale alto", "cuscino lombare incluso"],
        special={"Pouf": (box(45, 60, 45, 60, 40, 45), (120, 390))}),
    fam("sedie", "Sedie e sgabelli", "SED", "chair",
        ["Sedia", "Sedia imbottita", "Sedia con braccioli", "Sgabello alto"],
        ["Rovere massello", "Faggio curvato", "Metallo verniciato", "Polipropilene", "Frassino e corda"],
        ["Rovere naturale", "Nero", "Terracotta", "Bianco"],
        box(42, 58, 45, 58, 78, 105), (89, 420),
        ["impilabile", "seduta imbottita", "adatta anche all'esterno", "piedini antigraffio",
         "schienale ergonomico"]),
    fam("tavoli", "Tavoli", "TAV", "table",
        ["Tavolo allungabile", "Tavolo fisso", "Tavolo rotondo", "Tavolino da salotto"],
        ["Rovere", "Noce canaletto", "Ceramica e acciaio", "Vetro temperato", "Marmo di Carrara"],
        ["Rovere naturale", "Noce canaletto", "Antracite", "Bianco"],
        box(90, 240, 60, 110, 40, 76), (260, 2900),
        ["allunga fino a 8 posti", "bordo smussato", "gambe a cavalletto", "piano antimacchia"],
        special={"Tavolino da salotto": (box(60, 120, 50, 70, 35, 45), (190, 790)),
                 "Tavolo rotondo": (round_lamp(100, 140, 75, 76), (690, 2200))}),
    fam("librerie", "Librerie", "LIB", "bookcase",
        ["Libreria a giorno", "Libreria modulare", "Libreria a colonna", "Mensola"],
        ["Rovere", "Frassino", "Metallo e legno", "Laccato opaco"],
        ["Rovere naturale", "Frassino sbiancato", "Antracite", "Bianco"],
        box(40, 200, 25, 40, 30, 220), (59, 1350),
        ["ripiani regolabili", "fissaggio a muro incluso", "schienale aperto", "moduli componibili"],
        special={"Mensola": (box(60, 120, 20, 25, 3, 4, step=1), (29, 119))}),
    fam("madie", "Madie e credenze", "MAD", "sideboard",
        ["Madia 2 ante", "Madia 4 ante", "Credenza", "Vetrina"],
        ["Rovere", "Noce canaletto", "Laccato opaco", "Cannetè di legno"],
        ["Noce canaletto", "Verde salvia", "Rovere naturale", "Blu notte"],
        box(100, 240, 40, 55, 70, 190), (540, 2650),
        ["ante con chiusura ammortizzata", "ripiani interni regolabili", "maniglie in ottone",
         "piedini alti"]),
    fam("letti", "Letti", "LET", "bed",
        ["Letto matrimoniale", "Letto singolo", "Letto contenitore", "Letto una piazza e mezza"],
        ["Tessuto sfoderabile", "Velluto", "Legno massello", "Ecopelle"],
        ["Tortora", "Azzurro polvere", "Avorio", "Rovere naturale"],
        box(100, 200, 200, 225, 90, 125), (490, 2400),
        ["testiera imbottita", "rete a doghe inclusa", "contenitore con apertura a pistoni",
         "rivestimento sfoderabile"]),
    fam("comodini", "Comodini e cassettiere", "COM", "nightstand",
        ["Comodino", "Comò 6 cassetti", "Settimino", "Comodino sospeso"],
        ["Rovere", "Noce canaletto", "Laccato opaco"],
        ["Rovere naturale", "Bianco", "Noce canaletto", "Verde salvia"],
        box(40, 160, 35, 50, 30, 140), (139, 1190),
        ["cassetti con guide silenziose", "vano a giorno", "maniglie integrate", "ripiano in vetro"],
        special={"Comodino": (box(40, 55, 35, 45, 45, 60), (139, 450)),
                 "Comodino sospeso": (box(40, 50, 30, 35, 15, 25), (119, 320))}),
    fam("scrivanie", "Scrivanie e consolle", "SCR", "desk",
        ["Scrivania", "Scrittoio", "Consolle", "Scrivania angolare"],
        ["Rovere", "Noce canaletto", "Metallo e legno", "Laccato opaco"],
        ["Rovere naturale", "Nero", "Bianco"],
        box(90, 180, 40, 80, 74, 78), (240, 1290),
        ["cassetto portaoggetti", "passacavi integrato", "piano in cuoio", "gambe in metallo"]),
    fam("mobili-tv", "Mobili TV", "MTV", "tvunit",
        ["Mobile TV", "Porta TV sospeso", "Mobile TV con cassetti"],
        ["Rovere", "Noce canaletto", "Laccato opaco"],
        ["Noce canaletto", "Antracite", "Rovere naturale"],
        box(140, 240, 40, 50, 35, 60), (320, 1580),
        ["vano per decoder", "anta a ribalta", "passacavi sul retro", "cassetti push-pull"]),
]

ILLUMINAZIONE = [
    fam("lampade-tavolo", "Lampade da tavolo", "LTA", "tablelamp",
        ["Lampada da tavolo", "Lampada da comodino", "Lampada da scrivania"],
        ["Ceramica", "Vetro soffiato", "Ottone e lino", "Alluminio"],
        ["Avorio", "Terracotta", "Verde salvia", "Ottone"],
        round_lamp(14, 40, 28, 65), (49, 390),
        ["paralume in lino", "dimmer touch", "interruttore sul cavo", "luce calda diffusa"],
        [["E27 max 60 W", "E14 max 40 W", "LED 6 W 2700 K", "LED 8 W 3000 K"]]),
    fam("lampade-terra", "Lampade da terra", "LTE", "floorlamp",
        ["Lampada da terra", "Piantana ad arco", "Piantana da lettura"],
        ["Metallo verniciato", "Ottone", "Legno e lino"],
        ["Nero", "Ottone", "Bianco", "Rovere naturale"],
        round_lamp(30, 60, 150, 200), (129, 890),
        ["base in marmo", "testa orientabile", "dimmer a pedale", "luce indiretta"],
        [["E27 max 100 W", "LED 18 W 3000 K", "LED 24 W dimmerabile"]]),
    fam("sospensioni", "Sospensioni", "SOS", "pendant",
        ["Sospensione", "Sospensione a 3 luci", "Lampadario"],
        ["Vetro soffiato", "Alluminio", "Rattan", "Ceramica"],
        ["Ottone", "Nero", "Bianco", "Blu notte", "Rame"],
        round_lamp(20, 80, 20, 60), (99, 1250),
        ["cavo regolabile", "rosone a soffitto incluso", "diffusore opalino", "luce d'accento"],
        [["E27 max 60 W", "3 × E14 max 40 W", "LED 30 W 3000 K"]]),
    fam("applique", "Applique", "APP", "walllamp",
        ["Applique", "Applique orientabile", "Lampada da specchio"],
        ["Ottone", "Metallo verniciato", "Vetro satinato"],
        ["Ottone", "Nero", "Bianco"],
        round_lamp(10, 30, 15, 40), (59, 340),
        ["braccio snodato", "interruttore integrato", "luce verso l'alto e verso il basso",
         "adatta al bagno (IP44)"],
        [["G9 max 25 W", "LED 7 W 3000 K", "E14 max 40 W"]]),
    fam("plafoniere", "Plafoniere", "PLA", "ceiling",
        ["Plafoniera", "Plafoniera LED", "Plafoniera a 2 luci"],
        ["Vetro satinato", "Alluminio", "Metallo e vetro"],
        ["Bianco", "Ottone", "Grigio perla"],
        round_lamp(25, 60, 8, 20), (69, 420),
        ["diffusore opalino", "telecomando incluso", "luce regolabile", "montaggio rapido"],
        [["LED 24 W 4000 K", "LED 36 W dimmerabile", "2 × E27 max 60 W"]]),
    fam("faretti", "Faretti e binari", "FAR", "spots",
        ["Faretto", "Binario con 3 faretti", "Faretto da incasso"],
        ["Alluminio", "Metallo verniciato"],
        ["Nero", "Bianco", "Cromo"],
        round_lamp(6, 12, 8, 18), (29, 290),
        ["orientabile a 350°", "fascio da 36°", "anello antiabbagliamento", "binario estensibile"],
        [["GU10 max 50 W", "LED 5 W 3000 K", "3 × GU10 LED 5 W"]]),
    fam("esterno", "Lampade da esterno", "EST", "outdoor",
        ["Lanterna da giardino", "Paletto da esterno", "Applique da esterno"],
        ["Alluminio pressofuso", "Acciaio corten", "Polietilene"],
        ["Antracite", "Terracotta", "Nero", "Bianco"],
        round_lamp(12, 40, 30, 110), (49, 460),
        ["protezione IP65", "sensore crepuscolare", "pannello solare integrato", "resistente ai raggi UV"],
        [["E27 max 40 W", "LED 10 W 3000 K", "LED solare 2 W"]]),
]

TESSILI = [
    fam("tappeti", "Tappeti", "TAP", "rug",
        ["Tappeto", "Tappeto passatoia", "Tappeto rotondo"],
        ["100% lana", "Lana e viscosa", "Cotone riciclato", "Juta naturale"],
        ["Sabbia", "Terracotta", "Blu notte", "Verde salvia", "Grigio perla"],
        None, (89, 1290),
        ["tessuto a mano", "fondo antiscivolo", "bordo a frange", "pelo corto"],
        [["Lavaggio professionale", "Aspirare senza spazzola", "Lavabile a 30 °C"]],
        sizes({"Tappeto": ["140 × 200 cm", "160 × 230 cm", "200 × 300 cm", "250 × 350 cm"],
               "Tappeto passatoia": ["70 × 200 cm", "80 × 250 cm", "80 × 300 cm"],
               "Tappeto rotondo": ["Ø 120 cm", "Ø 150 cm", "Ø 200 cm"]})),
    fam("cuscini", "Cuscini", "CUS", "cushion",
        ["Cuscino decorativo", "Cuscino da pavimento", "Cuscino lombare"],
        ["100% lino", "Velluto di cotone", "Cotone e lino", "Bouclé"],
        ["Senape", "Terracotta", "Verde bosco", "Rosa cipria", "Avorio"],
        None, (19, 89),
        ["imbottitura in piuma inclusa", "chiusura a zip nascosta", "bordo a cordoncino",
         "ricamato a mano"],
        [["Lavabile a 30 °C", "Lavabile a 40 °C", "Lavaggio a secco"]],
        sizes({"Cuscino decorativo": ["45 × 45 cm", "50 × 50 cm"],
               "Cuscino da pavimento": ["60 × 60 cm", "70 × 70 cm"],
               "Cuscino lombare": ["30 × 50 cm", "35 × 60 cm"]})),
    fam("plaid", "Plaid e coperte", "PLD", "throw",
        ["Plaid", "Coperta", "Copriletto trapuntato"],
        ["Lana merino", "Cotone", "Cashmere e lana", "Pile riciclato"],
        ["Avorio", "Tortora", "Senape", "Verde salvia"],
        None, (39, 320),
        ["frange annodate", "lavorazione a nido d'ape", "doppia faccia", "trama a spina di pesce"],
        [["Lavabile a 30 °C", "Lavaggio a mano", "Lavaggio a secco"]],
        sizes({"Plaid": ["130 × 170 cm", "140 × 200 cm"], "Coperta": ["220 × 250 cm", "260 × 260 cm"],
               "Copriletto trapuntato": ["220 × 260 cm", "260 × 260 cm"]})),
    fam("tende", "Tende", "TEN", "curtain",
        ["Tenda", "Tenda oscurante", "Tenda a pacchetto"],
        ["100% lino", "Poliestere riciclato", "Cotone e lino"],
        ["Bianco", "Sabbia", "Grigio perla", "Blu notte"],
        None, (35, 190),
        ["passanti nascosti", "orlo regolabile", "filtra luce", "oscurante al 99%"],
        [["Lavabile a 30 °C", "Lavabile a 40 °C"]],
        sizes({"Tenda": ["140 × 280 cm", "140 × 300 cm"], "Tenda oscurante": ["140 × 280 cm", "280 × 290 cm"],
               "Tenda a pacchetto": ["100 × 160 cm", "120 × 180 cm"]})),
    fam("letto", "Biancheria da letto", "BIL", "linen",
        ["Completo lenzuola", "Copripiumino", "Federe (coppia)", "Lenzuolo con angoli"],
        ["Percalle di cotone", "Raso di cotone", "100% lino", "Flanella"],
        ["Bianco", "Azzurro polvere", "Tortora", "Rosa cipria"],
        None, (29, 260),
        ["200 fili", "orlo a giorno", "chiusura a bottoni", "tinto in filo"],
        [["Lavabile a 40 °C", "Lavabile a 60 °C"]],
        sizes({"Completo lenzuola": ["Singolo", "Una piazza e mezza", "Matrimoniale", "King size"],
               "Copripiumino": ["Singolo", "Una piazza e mezza", "Matrimoniale", "King size"],
               "Federe (coppia)": ["50 × 80 cm", "50 × 90 cm"],
               "Lenzuolo con angoli": ["90 × 200 cm", "160 × 200 cm", "180 × 200 cm"]})),
    fam("tavola", "Tessili per la tavola", "TVL", "tablecloth",
        ["Tovaglia", "Runner", "Tovagliette (set da 4)", "Tovaglioli (set da 6)"],
        ["100% lino", "Cotone spalmato", "Lino e cotone"],
        ["Bianco", "Terracotta", "Verde salvia", "Senape"],
        None, (15, 120),
        ["antimacchia", "orlo a mano", "bordo smerlato", "stampato a blocchi di legno"],
        [["Lavabile a 40 °C", "Lavabile a 60 °C", "Lavaggio a secco"]],
        sizes({"Tovaglia": ["150 × 250 cm", "150 × 300 cm", "Ø 180 cm"], "Runner": ["45 × 150 cm", "45 × 200 cm"],
               "Tovagliette (set da 4)": ["35 × 45 cm"], "Tovaglioli (set da 6)": ["45 × 45 cm"]})),
    fam("bagno", "Tessili da bagno", "BAG", "towels",
        ["Set asciugamani", "Telo bagno", "Accappatoio", "Tappeto bagno"],
        ["Spugna di cotone", "Cotone a nido d'ape", "Lino e spugna"],
        ["Bianco", "Verde salvia", "Azzurro polvere", "Antracite"],
        None, (19, 95),
        ["500 g/m²", "bordo a balza", "asciugatura rapida", "morbidissimo"],
        [["Lavabile a 60 °C", "Lavabile a 40 °C"]],
        sizes({"Set asciugamani": ["3 pezzi", "5 pezzi"], "Telo bagno": ["100 × 150 cm", "90 × 160 cm"],
               "Accappatoio": ["Taglia S", "Taglia M", "Taglia L"], "Tappeto bagno": ["50 × 80 cm", "60 × 90 cm"]})),
]

CATALOGUE = [
    # (sheet, code prefix, families, the column titles of the sheet's extra columns)
    ("Arredo", "ARR", ARREDO, []),
    ("Illuminazione", "ILL", ILLUMINAZIONE, ["Sorgente luminosa"]),
    ("Tessili", "TES", TESSILI, ["Lavaggio"]),
]

DISCOUNTS = [0, 0, 0, 0, 0.05, 0.10, 0.10, 0.15, 0.20, 0.30]


def price(rng, lo, hi):
    value = rng.uniform(lo, hi)
    if value >= 200:
        return float(int(value / 10) * 10 + rng.choice([0, 9]))  # 1.290,00 or 1.299,00
    return round(int(value) + rng.choice([0.0, 0.5, 0.9]), 2)


def picture_name(family, colour):
    return f"{family['slug']}_{slug(colour)}.png"


def slug(text):
    return text.lower().replace(" ", "-")


def catalogue_rows(rng):
    """The rows of each catalogue sheet, family by family."""
    sheets = []
    for sheet, prefix, families, extra_titles in CATALOGUE:
        rows = []
        for family in families:
            count = rng.randint(10, 16)
            used_names = set()
            for k in range(1, count + 1):
                kind = rng.choice(family["types"])
                name = rng.choice(NAMES)
                while (kind, name) in used_names:
                    name = rng.choice(NAMES)
                used_names.add((kind, name))
                material = rng.choice(family["materials"])
                colour = rng.choice(family["colours"])
                feature = rng.choice(family["features"])
                dims, price_range = family["special"].get(kind, (family["dims"], None))
                lo, hi = price_range or family["price"]
                row = {
                    "Codice": f"{prefix}-{family['abbr']}-{k:03d}",
                    "Famiglia": family["name"],
                    "Nome": name,
                    "Descrizione": f"{kind} {name} in {material[0].lower() + material[1:]}, {feature}.",
                    "Materiale" if sheet != "Tessili" else "Composizione": material,
                    "Colore": colour,
                    "Dimensioni": dims(rng),
                    "Prezzo": price(rng, lo, hi),
                    "Sconto": rng.choice(DISCOUNTS),
                    "Disponibile dal": datetime.datetime(2027, 1, 11)
                    + datetime.timedelta(days=7 * rng.randint(-16, 24)),
                    "Immagine": picture_name(family, colour),
                    "_family": family,
                }
                for title, choices in zip(extra_titles, family["extra"]):
                    row[title] = rng.choice(choices)
                rows.append(row)
        material_title = "Composizione" if sheet == "Tessili" else "Materiale"
        titles = (["Codice", "Famiglia", "Nome", "Descrizione", material_title, "Colore", "Dimensioni"]
                  + extra_titles + ["Prezzo", "Sconto", "Disponibile dal", "Immagine"])
        sheets.append((sheet, titles, rows))
    return sheets


ACCESSORI = [
    ("Lampadine", "pz", (3.5, 19), [
        "Lampadina LED E27 8 W 2700 K", "Lampadina LED E27 12 W 3000 K", "Lampadina LED E14 5 W 2700 K",
        "Lampadina LED GU10 5 W 3000 K", "Lampadina LED G9 3 W 2700 K", "Lampadina a filamento E27 globo",
        "Lampadina a filamento E27 Edison", "Lampadina LED E27 dimmerabile 10 W"]),
    ("Piedini e ruote", "conf.", (6, 39), [
        "Piedini in rovere H 12 cm (4 pz)", "Piedini in metallo nero H 15 cm (4 pz)",
        "Piedini regolabili in acciaio (4 pz)", "Ruote piroettanti con freno (4 pz)",
        "Feltrini adesivi assortiti (32 pz)", "Piedini conici in noce H 18 cm (4 pz)",
        "Gommini antiscivolo trasparenti (16 pz)"]),
    ("Maniglie e pomoli", "pz", (4, 29), [
        "Pomolo in ottone spazzolato Ø 30 mm", "Maniglia a barra in ottone 128 mm",
        "Maniglia in cuoio naturale 160 mm", "Pomolo in ceramica bianca Ø 35 mm",
        "Maniglia in metallo nero 192 mm", "Pomolo in rovere Ø 32 mm", "Maniglia a conchiglia in ottone",
        "Maniglia a incasso in acciaio 96 mm"]),
    ("Cura del legno", "conf.", (9, 32), [
        "Olio per legno naturale 500 ml", "Cera d'api per mobili 250 ml", "Kit ritocco graffi noce",
        "Kit ritocco graffi rovere", "Panno in microfibra per legno (2 pz)", "Detergente per legno 750 ml",
        "Olio per piani in marmo 250 ml"]),
    ("Cura dei tessuti", "conf.", (7, 35), [
        "Smacchiatore per tessuti 500 ml", "Spazzola per velluto", "Impermeabilizzante per tessuti 400 ml",
        "Detergente per pelle 250 ml", "Crema nutriente per pelle 250 ml", "Rullo levapelucchi (3 ricariche)",
        "Sacchetti di lavanda per armadi (6 pz)"]),
    ("Fodere di ricambio", "pz", (59, 420), [
        "Fodera divano 2 posti in tessuto", "Fodera divano 3 posti in tessuto", "Fodera divano 3 posti in lino",
        "Fodera poltrona in velluto", "Fodera testiera letto matrimoniale", "Fodera cuscino seduta 60 × 60 cm",
        "Fodera pouf in bouclé"]),
    ("Ferramenta", "conf.", (3, 24), [
        "Kit fissaggio a muro per librerie", "Staffe per mensole nere (2 pz)", "Cerniere ammortizzate (2 pz)",
        "Guide per cassetti 45 cm (coppia)", "Reggimensola in ottone (4 pz)",
        "Kit viti di ricambio per sedie", "Chiave a brugola assortita (8 pz)"]),
]

EAN_PREFIX = "80"  # Italy


def ean13(body12):
    digits = [int(c) for c in body12]
    check = (10 - sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits)) % 10) % 10
    return body12 + str(check)


def listino_rows(rng):
    rows = []
    n = 0
    for category, unit, (lo, hi), items in ACCESSORI:
        for item in items:
            n += 1
            value = rng.uniform(lo, hi)
            rows.append({
                "Codice": f"ACC-{n:04d}",
                "Categoria": category,
                "Descrizione": item,
                "Unità": unit,
                "EAN": ean13(EAN_PREFIX + "12345" + f"{rng.randrange(10**5):05d}"),
                "Prezzo netto": round(int(value) + rng.choice([0.0, 0.5, 0.9]), 2),
                "IVA": 0.22,
            })
    titles = ["Codice", "Categoria", "Descrizione", "Unità", "EAN", "Prezzo netto", "IVA", "Prezzo IVA inclusa"]
    return "Accessori", titles, rows


# ---------------------------------------------------------------------------------------
# Workbooks

def new_workbook(path, title):
    wb = xlsxwriter.Workbook(path, {"in_memory": True})
    wb.set_properties({"title": title, "author": "Casa Lario", "company": "Casa Lario S.r.l.",
                       "created": CREATED})
    return wb


def header(wb):
    return wb.add_format({"bold": True, "font_color": "#ffffff", "bg_color": "#4a5a6a",
                          "bottom": 1, "valign": "vcenter"})


def write_catalogue(path, sheets):
    wb = new_workbook(path, "Catalogo Casa Lario 2027")
    head = header(wb)
    money = wb.add_format({"num_format": '#,##0.00\\ "€"'})
    pct = wb.add_format({"num_format": "0%"})
    date = wb.add_format({"num_format": "dd/mm/yyyy"})
    widths = {"Codice": 14, "Famiglia": 22, "Nome": 12, "Descrizione": 60, "Materiale": 22,
              "Composizione": 22, "Colore": 18, "Dimensioni": 24, "Sorgente luminosa": 22,
              "Lavaggio": 24, "Prezzo": 13, "Sconto": 8, "Disponibile dal": 15, "Immagine": 30}
    for sheet, titles, rows in sheets:
        ws = wb.add_worksheet(sheet)
        ws.freeze_panes(1, 0)
        for c, title in enumerate(titles):
            ws.write_string(0, c, title, head)
            ws.set_column(c, c, widths[title])
        for r, row in enumerate(rows, start=1):
            for c, title in enumerate(titles):
                value = row[title]
                if title == "Prezzo":
                    ws.write_number(r, c, value, money)
                elif title == "Sconto":
                    ws.write_number(r, c, value, pct)
                elif title == "Disponibile dal":
                    ws.write_datetime(r, c, value, date)
                else:
                    ws.write_string(r, c, value)
    wb.close()


def write_listino(path, sheet, titles, rows):
    wb = new_workbook(path, "Listino accessori e ricambi 2027")
    head = header(wb)
    money = wb.add_format({"num_format": '"€"\\ #,##0.00'})
    pct = wb.add_format({"num_format": "0%"})
    ws = wb.add_worksheet(sheet)
    ws.freeze_panes(1, 0)
    widths = [12, 20, 44, 7, 16, 13, 6, 18]
    for c, title in enumerate(titles):
        ws.write_string(0, c, title, head)
        ws.set_column(c, c, widths[c])
    for r, row in enumerate(rows, start=1):
        ws.write_string(r, 0, row["Codice"])
        ws.write_string(r, 1, row["Categoria"])
        ws.write_string(r, 2, row["Descrizione"])
        ws.write_string(r, 3, row["Unità"])
        ws.write_string(r, 4, row["EAN"])
        ws.write_number(r, 5, row["Prezzo netto"], money)
        ws.write_number(r, 6, row["IVA"], pct)
        gross = round(row["Prezzo netto"] * (1 + row["IVA"]), 2)
        ws.write_formula(r, 7, f"=ROUND(F{r + 1}*(1+G{r + 1}),2)", money, gross)
    wb.close()


# ---------------------------------------------------------------------------------------
# Pictures: 200 × 150, drawn at twice the size and scaled down for smooth edges.

W, H, S = 200, 150, 2
BACKGROUND = (246, 243, 238)


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def shade(colour, factor):
    if factor < 1:
        return tuple(int(c * factor) for c in colour)
    return tuple(int(c + (255 - c) * (factor - 1)) for c in colour)


class Pen:
    """Drawing in the 200 × 150 picture space on the doubled canvas."""

    def __init__(self, draw):
        self.d = draw

    @staticmethod
    def _xy(points):
        return [v * S for v in points]

    def rect(self, x0, y0, x1, y1, fill, r=0, outline=None):
        self.d.rounded_rectangle(self._xy((x0, y0, x1, y1)), radius=r * S, fill=fill,
                                 outline=outline, width=S if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill):
        self.d.ellipse(self._xy((x0, y0, x1, y1)), fill=fill)

    def poly(self, points, fill):
        self.d.polygon([(x * S, y * S) for x, y in points], fill=fill)

    def line(self, points, fill, width=1):
        self.d.line([(x * S, y * S) for x, y in points], fill=fill, width=int(width * S))

    def pie(self, x0, y0, x1, y1, start, end, fill):
        self.d.pieslice(self._xy((x0, y0, x1, y1)), start, end, fill=fill)

    def shadow(self, cx, y, half):
        self.ellipse(cx - half, y - 4, cx + half, y + 4, (226, 221, 213))


WOOD = (120, 86, 58)
METAL = (60, 62, 66)


def draw_sofa(p, c):
    p.shadow(100, 118, 78)
    p.rect(28, 50, 172, 92, shade(c, 0.85), 8)                      # back
    p.rect(22, 72, 178, 110, c, 7)                                   # seat block
    p.rect(18, 62, 40, 110, shade(c, 0.9), 8)                        # arms
    p.rect(160, 62, 182, 110, shade(c, 0.9), 8)
    p.rect(42, 74, 99, 90, shade(c, 1.12), 5)                        # cushions
    p.rect(101, 74, 158, 90, shade(c, 1.12), 5)
    for x in (26, 170):
        p.rect(x, 110, x + 5, 118, WOOD, 1)


def draw_armchair(p, c):
    p.shadow(100, 120, 48)
    p.rect(62, 36, 138, 92, shade(c, 0.85), 12)
    p.rect(56, 74, 144, 110, c, 8)
    p.rect(50, 64, 70, 110, shade(c, 0.92), 8)
    p.rect(130, 64, 150, 110, shade(c, 0.92), 8)
    p.rect(72, 76, 128, 92, shade(c, 1.12), 5)
    for x in (58, 138):
        p.line([(x + 2, 110), (x, 120)], WOOD, 3)


def draw_chair(p, c):
    p.shadow(100, 128, 36)
    p.rect(74, 22, 126, 70, c, 6)
    p.rect(70, 70, 130, 80, shade(c, 0.85), 3)
    for x0, x1 in ((74, 70), (126, 130)):
        p.line([(x0, 80), (x1, 128)], shade(c, 0.6), 3.5)
    for x0, x1 in ((86, 88), (114, 112)):
        p.line([(x0, 80), (x1, 120)], shade(c, 0.5), 3)


def draw_table(p, c):
    p.shadow(100, 124, 80)
    p.rect(20, 56, 180, 66, c, 2)
    p.rect(20, 64, 180, 68, shade(c, 0.75), 1)
    for x0, x1 in ((34, 30), (166, 170)):
        p.line([(x0, 68), (x1, 124)], shade(c, 0.6), 5)
    for x0, x1 in ((52, 56), (148, 144)):
        p.line([(x0, 68), (x1, 116)], shade(c, 0.5), 4)


BOOK_COLOURS = [(176, 74, 58), (64, 96, 138), (214, 170, 72), (92, 128, 96), (232, 226, 214), (70, 70, 76)]


def draw_bookcase(p, c):
    p.shadow(100, 134, 46)
    p.rect(58, 14, 142, 134, c, 2)
    p.rect(64, 18, 136, 130, shade(c, 0.8))
    shelves = [18, 46, 74, 102, 130]
    for i, y in enumerate(shelves[1:-1]):
        p.rect(64, y - 2, 136, y + 2, c)
    k = 0
    for i in range(4):
        top, bottom = shelves[i] + 3, shelves[i + 1] - 2
        x = 67 + (i * 7) % 12
        for j in range(4 + (i % 2)):
            width = 6 + (k * 5) % 5
            height = bottom - top - (k * 7) % 9
            p.rect(x, bottom - height, x + width, bottom, BOOK_COLOURS[k % len(BOOK_COLOURS)], 1)
            x += width + 1
            k += 1


def draw_sideboard(p, c):
    p.shadow(100, 126, 80)
    p.rect(22, 52, 178, 112, c, 3)
    for i in range(4):
        x0 = 26 + i * 38
        p.rect(x0, 56, x0 + 35, 108, shade(c, 1.08), 2)
        p.ellipse(x0 + (29 if i % 2 == 0 else 3), 80, x0 + (33 if i % 2 == 0 else 7), 84, (201, 162, 75))
    for x in (30, 170):
        p.line([(x, 112), (x, 124)], shade(c, 0.55), 3)


def draw_bed(p, c):
    p.shadow(100, 126, 86)
    p.rect(20, 40, 54, 118, shade(c, 0.85), 6)                       # headboard
    p.rect(46, 78, 184, 112, (236, 232, 224), 5)                      # mattress
    p.rect(54, 66, 84, 84, (250, 248, 244), 7)                        # pillow
    p.rect(92, 74, 186, 108, c, 6)                                    # blanket
    p.rect(92, 74, 104, 108, shade(c, 1.15), 4)
    p.rect(20, 110, 186, 118, shade(c, 0.7), 2)
    for x in (24, 178):
        p.rect(x, 118, x + 5, 124, WOOD)


def draw_nightstand(p, c):
    p.shadow(100, 124, 40)
    p.rect(66, 48, 134, 116, c, 3)
    for y in (52, 84):
        p.rect(70, y, 130, y + 28, shade(c, 1.08), 2)
        p.rect(92, y + 12, 108, y + 15, (201, 162, 75), 1)
    for x in (70, 128):
        p.line([(x, 116), (x, 124)], shade(c, 0.5), 3)
    p.rect(86, 34, 114, 48, (214, 170, 72), 3)                        # small lamp on top
    p.rect(98, 42, 102, 48, METAL)


def draw_desk(p, c):
    p.shadow(100, 126, 80)
    p.rect(22, 54, 178, 62, c, 2)
    p.rect(120, 62, 172, 86, shade(c, 1.06), 2)
    p.rect(138, 72, 154, 75, (201, 162, 75), 1)
    for x0, x1 in ((30, 26), (170, 174)):
        p.line([(x0, 62), (x1, 126)], METAL, 3.5)
    p.rect(44, 40, 70, 54, (70, 70, 76), 2)                           # laptop
    p.poly([(40, 54), (74, 54), (78, 56), (36, 56)], (120, 122, 128))


def draw_tvunit(p, c):
    p.shadow(100, 128, 84)
    p.rect(56, 22, 144, 74, (40, 42, 46), 3)                          # television
    p.rect(60, 26, 140, 70, (72, 100, 130), 2)
    p.rect(94, 74, 106, 82, (40, 42, 46))
    p.rect(18, 84, 182, 118, c, 3)
    p.rect(22, 88, 78, 114, shade(c, 1.08), 2)
    p.rect(82, 88, 118, 114, shade(c, 0.7), 2)
    p.rect(122, 88, 178, 114, shade(c, 1.08), 2)
    for x in (26, 172):
        p.line([(x, 118), (x, 126)], shade(c, 0.5), 3)


def glow(p, cx, cy, r):
    for k, tone in enumerate([(252, 244, 214), (253, 238, 190), (254, 232, 170)]):
        rr = r - k * r // 3
        p.ellipse(cx - rr, cy - rr, cx + rr, cy + rr, tone)


def draw_tablelamp(p, c):
    p.shadow(100, 126, 34)
    glow(p, 100, 52, 44)
    p.poly([(76, 30), (124, 30), (138, 70), (62, 70)], c)
    p.poly([(76, 30), (86, 30), (76, 70), (62, 70)], shade(c, 1.12))
    p.rect(97, 70, 103, 100, METAL)
    p.ellipse(80, 96, 120, 124, shade(c, 0.8))


def draw_floorlamp(p, c):
    p.shadow(100, 136, 30)
    glow(p, 122, 44, 30)
    p.line([(100, 134), (100, 40), (112, 30)], METAL, 3)
    p.poly([(104, 26), (126, 16), (142, 42), (120, 52)], c)
    p.ellipse(84, 128, 116, 138, shade(c, 0.75))


def draw_pendant(p, c):
    glow(p, 100, 98, 40)
    p.rect(90, 4, 110, 8, METAL, 2)
    p.line([(100, 8), (100, 64)], METAL, 1.5)
    p.pie(58, 62, 142, 138, 180, 360, c)
    p.pie(58, 62, 142, 138, 180, 215, shade(c, 1.15))
    p.rect(58, 98, 142, 102, shade(c, 0.7), 1)
    p.ellipse(92, 96, 108, 110, (255, 246, 206))


def draw_walllamp(p, c):
    p.rect(0, 0, 40, 150, (236, 231, 223))
    glow(p, 112, 60, 34)
    p.rect(30, 66, 44, 96, shade(c, 0.8), 3)
    p.line([(44, 80), (84, 62), (100, 62)], METAL, 3)
    p.poly([(92, 40), (132, 40), (142, 78), (82, 78)], c)
    p.poly([(92, 40), (100, 40), (92, 78), (82, 78)], shade(c, 1.12))


def draw_ceiling(p, c):
    p.rect(0, 0, 200, 14, (236, 231, 223))
    glow(p, 100, 56, 50)
    p.pie(42, -10, 158, 66, 0, 180, c)
    p.pie(42, -10, 158, 66, 120, 180, shade(c, 1.15))
    p.rect(40, 14, 160, 18, shade(c, 0.75), 2)


def draw_spots(p, c):
    p.rect(20, 24, 180, 32, shade(c, 0.7), 3)
    for x, tilt in ((48, -8), (100, 0), (152, 8)):
        glow(p, x + tilt * 2, 104, 22)
        p.line([(x, 32), (x, 44)], METAL, 2)
        p.poly([(x - 12 + tilt, 44), (x + 12 + tilt, 44), (x + 14 + tilt * 1.5, 84),
                (x - 14 + tilt * 1.5, 84)], c)
        p.ellipse(x - 10 + tilt * 1.5, 78, x + 10 + tilt * 1.5, 88, (255, 246, 206))


def draw_outdoor(p, c):
    p.rect(0, 122, 200, 150, (204, 216, 188))                         # lawn
    p.shadow(100, 124, 24)
    glow(p, 100, 44, 32)
    p.rect(96, 70, 104, 124, shade(c, 0.9))
    p.poly([(82, 24), (118, 24), (114, 70), (86, 70)], (250, 240, 200))
    p.rect(78, 18, 122, 26, c, 2)
    p.rect(82, 68, 118, 74, c, 2)
    for x in (92, 100, 108):
        p.line([(x, 26), (x, 68)], shade(c, 0.85), 1.5)


def draw_rug(p, c):
    p.poly([(40, 48), (160, 48), (188, 124), (12, 124)], c)
    p.poly([(52, 56), (148, 56), (168, 116), (32, 116)], shade(c, 1.18))
    p.poly([(66, 66), (134, 66), (146, 106), (54, 106)], shade(c, 0.85))
    for k in range(13):
        x = 14 + k * 14.3
        p.line([(x, 124), (x, 132)], shade(c, 1.3), 1.5)
        x = 42 + k * 9.7
        p.line([(x, 48), (x, 42)], shade(c, 1.3), 1.5)


def draw_cushion(p, c):
    p.shadow(100, 122, 56)
    p.poly([(48, 34), (100, 42), (152, 34), (146, 80), (154, 118), (100, 110), (46, 118), (54, 80)], c)
    p.poly([(48, 34), (100, 42), (100, 110), (46, 118), (54, 80)], shade(c, 1.1))
    p.ellipse(94, 70, 106, 82, shade(c, 0.8))


def draw_throw(p, c):
    p.shadow(100, 120, 70)
    for k, y in enumerate((92, 74, 56)):
        tone = shade(c, 1 - 0.08 * k)
        p.rect(36 + k * 4, y, 164 - k * 4, y + 22, tone, 6)
        for x in range(46 + k * 4, 160 - k * 4, 12):
            p.line([(x, y + 3), (x, y + 19)], shade(tone, 0.88), 1.2)
    for k in range(9):
        x = 44 + k * 14
        p.line([(x, 114), (x - 2, 122)], shade(c, 0.8), 1.5)


def draw_curtain(p, c):
    p.rect(0, 0, 200, 150, (236, 231, 223))
    p.rect(64, 22, 136, 140, (210, 226, 236))                        # window
    p.line([(12, 16), (188, 16)], METAL, 3)
    for side in (0, 1):
        x0 = 18 if side == 0 else 118
        p.poly([(x0, 18), (x0 + 64, 18), (x0 + (56 if side == 0 else 64), 140),
                (x0 + (0 if side == 0 else 10), 140)], c)
        for k in range(1, 5):
            x = x0 + k * 13
            p.line([(x, 20), (x + (side * 2 - 1) * -2, 138)], shade(c, 0.85), 2.5)


def draw_linen(p, c):
    p.shadow(100, 124, 70)
    tones = [shade(c, 0.92), (250, 249, 246), c, shade(c, 1.12)]
    for k, tone in enumerate(tones):
        y = 100 - k * 18
        p.rect(34 + k * 3, y, 166 - k * 3, y + 20, tone, 5)
        p.line([(40 + k * 3, y + 15), (160 - k * 3, y + 15)], shade(tone, 0.85), 1)


def draw_tablecloth(p, c):
    p.shadow(100, 132, 70)
    for x0, x1 in ((44, 40), (156, 160)):
        p.line([(x0, 88), (x1, 132)], WOOD, 4)
    p.poly([(30, 52), (170, 52), (184, 70), (16, 70)], c)
    p.poly([(16, 70), (184, 70), (180, 98), (20, 98)], shade(c, 0.88))
    for k in range(1, 7):
        x = 20 + k * 23
        p.line([(x, 71), (x, 97)], shade(c, 0.75), 1.5)
    p.ellipse(60, 50, 90, 60, (250, 250, 248))                       # a plate
    p.ellipse(112, 50, 142, 60, (250, 250, 248))


def draw_towels(p, c):
    p.shadow(100, 124, 62)
    for k in range(3):
        y = 96 - k * 24
        tone = shade(c, 1 - 0.06 * k)
        p.rect(44 + k * 5, y, 156 - k * 5, y + 26, tone, 7)
        p.rect(44 + k * 5, y + 18, 156 - k * 5, y + 22, shade(tone, 0.8))


SHAPES = {name[5:]: fn for name, fn in globals().items() if name.startswith("draw_")}


def draw_picture(shape, colour):
    big = Image.new("RGB", (W * S, H * S), BACKGROUND)
    SHAPES[shape](Pen(ImageDraw.Draw(big)), rgb(COLOURS[colour]))
    small = big.resize((W, H), Image.LANCZOS)
    return small.quantize(colors=48, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


# ---------------------------------------------------------------------------------------

def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def write_manifest(path, workbooks):
    """workbooks: [(file name, [(sheet, titles, rows)])]"""
    lines = ["# Written by scripts/make_demo.py: what the demo's workbooks hold, for the tests.",
             "# workbook<TAB>file<TAB>sha256",
             "# columns<TAB>file<TAB>sheet<TAB>title...",
             "# row<TAB>file<TAB>sheet<TAB>workbook row<TAB>unique code<TAB>group<TAB>picture"]
    for name, sheets in workbooks:
        lines.append("\t".join(["workbook", name, sha256(os.path.join(OUT, name))]))
        for sheet, titles, rows in sheets:
            lines.append("\t".join(["columns", name, sheet] + titles))
            group = "Famiglia" if "Famiglia" in titles else "Categoria"
            for r, row in enumerate(rows, start=2):
                lines.append("\t".join(["row", name, sheet, str(r), row["Codice"], row[group],
                                        row.get("Immagine", "")]))
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_project_template(path, entries):
    """entries: [(workbook, sheet, unique-code title, grouping title, image titles)]"""
    lines = [
        "ZUZ_VERSION:1",
        "PRG_NAME:Quindro",
        "PRG_VERSION:1",
        "PRG_BUILD:110",
        "PRG_DATE:26/10/2020",
        "PRJ_FILE:@DEMO_DIR@/Demo.zuz",
        "PRJ_LASTSAVE:14/12/2026 09:00:00",
        "PRJ_NAME:Catalogo Casa Lario 2027",
        "PRJ_DESCRIPTION:Progetto dimostrativo: arredo, illuminazione e tessili, con il listino accessori",
        "PRJ_INDD_VERSION:2021",
        "PRJ_USEIMAGEPATH:1",
        f"PRJ_IMAGEPATH:@DEMO_DIR@/{PICTURES}",
        "PRJ_TAG:CR",
        "PRJ_METHOD:TFFA",
        f"PRJ_DB_COUNT:{len(entries)}",
    ]
    for n, (workbook, sheet, main, ragg, images) in enumerate(entries, start=1):
        lines += [f"PRJ_DB_FILENAME_{n}:@DEMO_DIR@/{workbook}",
                  f"PRJ_DB_ACTIVESHEET_{n}:{sheet}",
                  f"PRJ_DB_MAINFIELD_{n}:{main}",
                  f"PRJ_DB_RAGGFIELD_{n}:{ragg}",
                  f"PRJ_DB_IMAGEFIELD_{n}:{images}"]
    lines.append(f"PRJ_INDDFILE_COUNT:{len(LAYOUT_DOCUMENTS)}")
    for n, name in enumerate(LAYOUT_DOCUMENTS, start=1):
        lines.append(f"PRJ_INDDFILE_FILENAME_{n}:@DEMO_DIR@/{DOCUMENTS}/{name}")
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + ("\n".join(lines) + "\n").encode("utf-8"))


def main():
    rng = random.Random(2027)
    os.makedirs(os.path.join(OUT, PICTURES), exist_ok=True)

    sheets = catalogue_rows(rng)
    write_catalogue(os.path.join(OUT, "Catalogo.xlsx"), sheets)
    listino = listino_rows(rng)
    write_listino(os.path.join(OUT, "Listino.xlsx"), *listino)

    pictures = {}
    for _, _, rows in sheets:
        for row in rows:
            pictures[row["Immagine"]] = (row["_family"]["shape"], row["Colore"])
    folder = os.path.join(OUT, PICTURES)
    for old in os.listdir(folder):
        if old.endswith(".png") and old not in pictures:
            os.remove(os.path.join(folder, old))
    for name, (shape, colour) in sorted(pictures.items()):
        draw_picture(shape, colour).save(os.path.join(folder, name), optimize=True)

    write_manifest(os.path.join(OUT, "manifest.tsv"),
                   [("Catalogo.xlsx", sheets), ("Listino.xlsx", [listino])])
    entries = [("Catalogo.xlsx", sheet, "Codice", "Famiglia", "Immagine") for sheet, _, _ in sheets]
    entries.append(("Listino.xlsx", listino[0], "Codice", "Categoria", ""))
    write_project_template(os.path.join(OUT, "Demo.zuz.in"), entries)
    os.makedirs(os.path.join(OUT, DOCUMENTS), exist_ok=True)
    for name in LAYOUT_DOCUMENTS:
        open(os.path.join(OUT, DOCUMENTS, name), "wb").close()

    for sheet, _, rows in sheets + [listino]:
        print(f"{sheet}: {len(rows)} rows")
    print(f"{len(pictures)} pictures")


if __name__ == "__main__":
    main()
