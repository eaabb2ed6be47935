// The message texts, exactly as shipped (leading spaces, odd punctuation and the Thai marks included).
// This file is UTF-8.
#include <array>

#include "text/LanguageTexts.h"

namespace text_detail {

// Columns are found by their `language` field, so rows may be reordered, but the five texts inside
// a row may not: TextFor picks them by the key's index. For Japanese and "OffLine" it walks to the
// row marked Japanese and takes texts[4], the last one. A new language needs its enum value, a row
// here and a higher kLanguageCount; a row beyond the count does not compile, while a missing one
// leaves an element with empty texts.
const std::array<LanguageTexts, kLanguageCount>& AllTexts() {
    // Built once, on the first call, and shared by later ones. The texts are views of string
    // literals, so they stay valid for the whole run, and their size() counts UTF-8 bytes, not
    // characters.
    static const std::array<LanguageTexts, kLanguageCount> texts = {{
        {TextLanguage::English,
         {"The video is in preparation!", "Give us some comments or suggestions! Let us do better!", "Rating",
          "Next time", "It looks like that you're not connected to internet."}},
        {TextLanguage::ChineseSimplified,
         {"视频正在准备中！", "给我们一些意见或建议！让我们做得更好！", "评分", "下次", "网络似乎不通畅！"}},
        {TextLanguage::ChineseTraditional,
         {"視頻正在準備中！", "給我們一些意見或建議！讓我們做得更好！", "評分", "下次", "您似乎沒有連接到互聯網。"}},
        {TextLanguage::Russian,
         {"Видео готовится!!", "Дайте нам несколько комментариев или предложений! Давайте сделаем лучше!", "рейтинг",
          "В следующий раз", "Похоже, вы не подключены к Интернету."}},
        {TextLanguage::Indonesian,
         {"Video sedang dalam persiapan!", "Beri kami beberapa komentar atau saran! Mari kita lakukan yang lebih baik!",
          "Rating", "Lain kali", "Sepertinya Anda tidak terhubung ke internet."}},
        {TextLanguage::Turkish,
         {"Video hazırlanmaktadır!", "Bize bazı yorum veya öneriler verin!", " Daha iyisini yapalım",
          "bir dahaki sefere", "İnternete bağlı değilsin gibi görünüyor."}},
        {TextLanguage::German,
         {"Das Video ist in Vorbereitung!",
          "Geben Sie uns einige Kommentare oder Vorschläge! Lassen Sie uns es besser machen!", "Bewertung",
          "Nächstes Mal", "Anscheinend sind Sie nicht mit dem Internet verbunden."}},
        {TextLanguage::Japanese,
         {"ビデオは準備中です。", "私たちにいくつかのコメントや提案を与えます!私たちはより良いことをしましょう!",
          "評価", "次回", "インターネットに接続していないようです。"}},
        {TextLanguage::French,
         {"La vidéo est en préparation!", "Donnez-nous quelques commentaires ou suggestions!", " Faisons mieux!rating",
          "La prochaine fois", "Il semble que vous n'êtes pas connecté à Internet."}},
        {TextLanguage::Thai,
         {"วิดีโอกำลังเตรียม!", "ให้เราแสดงความคิดเห็นหรือข้อเสนอแนะบาง!", "ให้เราทําคะแนนที่ดีกว่า", "ครั้งต่อไป",
          "ดูเหมือนว่าคุณไม่ได้เชื่อมต่อกับอินเทอร์เน็ต"}},
        {TextLanguage::Portuguese,
         {"O vídeo está em preparação!", "Dê-nos alguns comentários ou sugestões! Vamos fazer melhor!", "Rating",
          "Próxima vez", "Parece que você não está conectado à Internet."}},
        {TextLanguage::Vietnamese,
         {"Video đang được chuẩn bị!", "Hãy cho chúng tôi một số ý kiến hoặc đề xuất! Hãy để chúng tôi làm tốt hơn!",
          " đánh giá", "Lần sau", "Có vẻ như bạn chưa kết nối với Internet."}},
        {TextLanguage::Korean,
         {"비디오가 준비 중입니다!", "우리에게 몇 가지 의견이나 제안을 줘! 우리가 더 잘하자!", " 다음 번에", "등급",
          "인터넷에 연결되어 있지 않은 것 같습니다."}},
    }};
    // Returned by reference, so a lookup copies no table.
    return texts;
}

}  // namespace text_detail
