// SPDX-License-Identifier: GPL-3.0-or-later
// The button pictures on a screen of twice the density (the test runs with
// QT_SCALE_FACTOR=2): drawn at that density, not a 16 x 16 picture scaled up.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "mainwindow/glyphs.h"
#include "platform/widgets/controls.h"

Q_DECLARE_METATYPE(TBitBtn::TGlyph)

namespace {
// Pictures scaled up from half the size repeat each pixel in a 2 x 2 block;
// one drawn at full size has strokes and edges that split some blocks.
int splitBlocks(const QImage& image)
{
    int split = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb corner = image.pixel(x, y);
            if (image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner
                || image.pixel(x + 1, y + 1) != corner)
                ++split;
        }
    }
    return split;
}
} // namespace

class TestGlyphs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void pictures_data()
    {
        QTest::addColumn<TBitBtn::TGlyph>("glyph");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Change") << TBitBtn::TGlyph(ChangeGlyph) << true;
        QTest::newRow("Change, disabled") << TBitBtn::TGlyph(ChangeGlyph) << false;
        QTest::newRow("Exit") << TBitBtn::TGlyph(ExitGlyph) << true;
        QTest::newRow("Exit, disabled") << TBitBtn::TGlyph(ExitGlyph) << false;
    }

    // The picture itself: 32 x 32 pixels for 16 x 16 logical ones, drawn at
    // that resolution, and at 1 the plain 16 x 16 picture.
    void pictures()
    {
        QFETCH(TBitBtn::TGlyph, glyph);
        QFETCH(bool, enabled);
        const QPixmap sharp = glyph(enabled, 2);
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(16, 16));
        QVERIFY(splitBlocks(sharp.toImage()) > 10);
        const QPixmap plain = glyph(enabled, 1);
        QCOMPARE(plain.size(), QSize(16, 16));
        QCOMPARE(plain.devicePixelRatio(), 1.0);
    }

    // What the button paints on the screen: the full-density picture over
    // the button's face, pixel for pixel, also after it was disabled and
    // enabled again.
    void paintedOnTheButton_data() { pictures_data(); }
    void paintedOnTheButton()
    {
        QFETCH(TBitBtn::TGlyph, glyph);
        QFETCH(bool, enabled);
        const auto pictureShown = [](TBitBtn::TGlyph shownGlyph, bool shownEnabled) {
            QWidget window;
            auto* button = new TBitBtn(QStringLiteral("&Change"), shownGlyph, &window);
            button->setGeometry(6, 6, 102, 30);
            window.resize(120, 50);
            window.show();
            button->setEnabled(!shownEnabled);
            button->grab();
            button->setEnabled(shownEnabled);
            const QPixmap shown = button->grab();
            const QRect place = button->PictureRect();
            QImage picture = shown.toImage()
                                 .copy(QRect(place.topLeft() * 2, place.size() * 2))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Compared pixel for pixel, at no scale of its own.
            picture.setDevicePixelRatio(1);
            return picture;
        };
        const TBitBtn::TGlyph blank = [](bool, qreal ratio) {
            QPixmap pixmap(QSize(16, 16) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            return pixmap;
        };
        const QImage face = pictureShown(blank, enabled);
        QCOMPARE(face.size(), QSize(32, 32));
        QImage expected = face;
        QImage picture = glyph(enabled, 2).toImage();
        picture.setDevicePixelRatio(1);
        QPainter(&expected).drawImage(0, 0, picture);
        QCOMPARE(pictureShown(glyph, enabled), expected);
    }
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
