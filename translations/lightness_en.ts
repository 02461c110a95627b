<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ApplicationStart</name>
    <message>
        <source>画面がありません（no display）: QT_QPA_PLATFORM=%1 の画面につながりません</source>
        <translation>No display: cannot connect to the screen of QT_QPA_PLATFORM=%1</translation>
    </message>
    <message>
        <source>画面がありません（no display）: DISPLAY が空です</source>
        <translation>No display: DISPLAY is empty</translation>
    </message>
    <message>
        <source>画面がありません（no display）: DISPLAY=%1 の画面につながりません</source>
        <translation>No display: cannot connect to the screen of DISPLAY=%1</translation>
    </message>
</context>
<context>
    <name>BmpFile</name>
    <message>
        <source>ファイル %1 を作成できません</source>
        <translation>Cannot create file %1</translation>
    </message>
    <message>
        <source>ストリームへの書き込みエラー</source>
        <translation>Stream write error</translation>
    </message>
</context>
<context>
    <name>Chart</name>
    <message>
        <source>図（%1）を作れません: %2</source>
        <translation>Cannot make the picture (%1): %2</translation>
    </message>
    <message>
        <source>描き始められません</source>
        <translation>cannot begin drawing</translation>
    </message>
    <message>
        <source>終わりの &lt;/svg&gt; がありません</source>
        <translation>the closing &lt;/svg&gt; is missing</translation>
    </message>
    <message>
        <source>%1 × %2 ピクセルの画像の場所を取れません</source>
        <translation>cannot allocate an image of %1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 の %2 は UTF-8 ではない名前です。その名前のままでは扱えません。UTF-8 の名前に変えてください</source>
        <translation>%2 given to %1 is a name that is not UTF-8. It cannot be used as it is. Rename it to a UTF-8 name</translation>
    </message>
    <message>
        <source>引数 %1 は UTF-8 ではない名前です。その名前のままでは扱えません。UTF-8 の名前に変えてください</source>
        <translation>The argument %1 is a name that is not UTF-8. It cannot be used as it is. Rename it to a UTF-8 name</translation>
    </message>
    <message>
        <source>試行ごとの結果を&lt;フォルダ&gt;に記録します（なければ作ります）。</source>
        <translation>Records the result of every trial in &lt;folder&gt; (made if missing).</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>セッションのラベル（英字と数字だけ、64 文字まで）。既定は今日の日付（例 20261215）。</source>
        <translation>The session&apos;s label (letters and digits only, up to 64 characters). By default today&apos;s date (e.g. 20261215).</translation>
    </message>
    <message>
        <source>ラベル</source>
        <translation>label</translation>
    </message>
    <message>
        <source>試行を&lt;ファイル&gt;の表から作ります（UTF-8、タブ区切り、.csv ならカンマ区切り、%1 MiB まで）。</source>
        <translation>Makes the trials from the table in &lt;file&gt; (UTF-8, tab-separated, comma-separated if .csv, up to %1 MiB).</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>file</translation>
    </message>
    <message>
        <source>表を&lt;回数&gt;回（1～10000、既定 1）繰り返します。試行は全部で %1 回までです。</source>
        <translation>Repeats the table &lt;count&gt; times (1-10000, default 1). At most %1 trials in all.</translation>
    </message>
    <message>
        <source>回数</source>
        <translation>count</translation>
    </message>
    <message>
        <source>繰り返しごとに試行の順を混ぜます。</source>
        <translation>Shuffles the order of the trials in each repetition.</translation>
    </message>
    <message>
        <source>混ぜ方と初期値のずらし方を決める種（0～%1）。省くと種を選んで記録します。</source>
        <translation>The seed that decides the shuffling and the start jitter (0-%1). Without it, a seed is chosen and recorded.</translation>
    </message>
    <message>
        <source>種</source>
        <translation>seed</translation>
    </message>
    <message>
        <source>各試行の初期値を -&lt;K&gt;～&lt;K&gt; の整数だけずらします（0～255 に収めます）。</source>
        <translation>Shifts each trial&apos;s start value by a whole number from -&lt;K&gt; to &lt;K&gt; (kept within 0-255).</translation>
    </message>
    <message>
        <source>同じ観察者とセッションの最後の記録を、途切れた試行から続けます。</source>
        <translation>Continues the last recording of the same observer and session from the interrupted trial.</translation>
    </message>
    <message>
        <source>刺激だけを画面&lt;番号&gt;に全画面で見せます（番号は --list-screens）。</source>
        <translation>Shows the stimuli alone, full screen, on screen &lt;number&gt; (numbers: --list-screens).</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>number</translation>
    </message>
    <message>
        <source>観察者の画面の背景の明るさ（0～255、既定 128）。</source>
        <translation>The grey level of the observer&apos;s screen&apos;s background (0-255, default 128).</translation>
    </message>
    <message>
        <source>観察者が観察者の画面で Enter を押して一致を確かめ、次の試行へ進みます（--observer-screen と一緒に使います）。</source>
        <translation>The observer confirms each match with Enter on the observer&apos;s screen and goes on to the next trial (used with --observer-screen).</translation>
    </message>
    <message>
        <source>試行と試行の間に背景だけを見せる時間（ミリ秒、0～60000、既定 1000）。--observer-paced と一緒に使います。</source>
        <translation>How long the background alone is shown between trials (milliseconds, 0-60000, default 1000). Used with --observer-paced.</translation>
    </message>
    <message>
        <source>画面の一覧を表示して終わります。</source>
        <translation>Lists the screens and ends.</translation>
    </message>
    <message>
        <source>実験の代わりに画面の輝度を測り、階調ごとの輝度を&lt;ファイル&gt;に書きます。</source>
        <translation>Instead of the experiment, measures the screen&apos;s luminance and writes the luminance of each grey level to &lt;file&gt;.</translation>
    </message>
    <message>
        <source>測る階調の数（2～256、既定 18）。0 から 255 まで等間隔です。</source>
        <translation>The number of grey levels to measure (2-256, default 18), evenly spaced from 0 to 255.</translation>
    </message>
    <message>
        <source>画面の輝度表（--measure-luminance で作る表）を&lt;ファイル&gt;から読みます。</source>
        <translation>Reads the screen&apos;s luminance table (the table --measure-luminance makes) from &lt;file&gt;.</translation>
    </message>
    <message>
        <source>実験の代わりに、&lt;フォルダ&gt;の中の結果ファイルすべてから観察者ごとと全体の要約と図を作ります。</source>
        <translation>Instead of the experiment, makes a summary and a picture for each observer and for the group from every results file in &lt;folder&gt;.</translation>
    </message>
    <message>
        <source>--report の要約と図を書く&lt;フォルダ&gt;（既定は --report のフォルダ）。</source>
        <translation>The &lt;folder&gt; where --report writes its summary and picture (by default the --report folder).</translation>
    </message>
    <message>
        <source>この説明を表示して終わります。</source>
        <translation>Shows this help and ends.</translation>
    </message>
    <message>
        <source>版を表示して終わります。</source>
        <translation>Shows the version and ends.</translation>
    </message>
    <message>
        <source>--luminance には輝度表のファイルを指定します</source>
        <translation>--luminance takes the file of a luminance table</translation>
    </message>
    <message>
        <source>--%1 は --measure-luminance と一緒には使えません</source>
        <translation>--%1 cannot be used with --measure-luminance</translation>
    </message>
    <message>
        <source>--measure-luminance には輝度表を書くファイルを指定します</source>
        <translation>--measure-luminance takes the file to write the luminance table to</translation>
    </message>
    <message>
        <source>--measure-luminance の表の名前は .json で終われません（その名前には説明のファイルを書きます）: %1</source>
        <translation>The name of the --measure-luminance table cannot end in .json (that name is for its description): %1</translation>
    </message>
    <message>
        <source>--levels は 2～256 の整数です: %1</source>
        <translation>--levels is a whole number from 2 to 256: %1</translation>
    </message>
    <message>
        <source>--%1 は --report と一緒には使えません</source>
        <translation>--%1 cannot be used with --report</translation>
    </message>
    <message>
        <source>--report と --out にはフォルダを指定します</source>
        <translation>--report and --out take a folder</translation>
    </message>
    <message>
        <source>使い方: %1 [オプション]

%2

オプション:
</source>
        <translation>Usage: %1 [options]

%2

Options:
</translation>
    </message>
    <message>
        <source>明るさの対比実験（調整法）。オプションなしで起動すると、何も記録しません。</source>
        <translation>A lightness-contrast experiment (method of adjustment). Started without options, it records nothing.</translation>
    </message>
    <message>
        <source>--%1 の後に値がありません</source>
        <translation>No value after --%1</translation>
    </message>
    <message>
        <source>知らないオプションです: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>コマンドラインを読めません: %1</source>
        <translation>Cannot read the command line: %1</translation>
    </message>
    <message>
        <source>余分な引数があります: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>--%1 が二度以上あります</source>
        <translation>--%1 is given more than once</translation>
    </message>
    <message>
        <source>--%1 は --%2 と一緒に使います</source>
        <translation>--%1 is used with --%2</translation>
    </message>
    <message>
        <source>--observer-screen は画面の番号です（--list-screens）: %1</source>
        <translation>--observer-screen is the number of a screen (--list-screens): %1</translation>
    </message>
    <message>
        <source>--observer-background は 0～255 の整数です: %1</source>
        <translation>--observer-background is a whole number from 0 to 255: %1</translation>
    </message>
    <message>
        <source>--inter-trial は 0～60000 の整数（ミリ秒）です: %1</source>
        <translation>--inter-trial is a whole number from 0 to 60000 (milliseconds): %1</translation>
    </message>
    <message>
        <source>--design には設計ファイルを指定します</source>
        <translation>--design takes a design file</translation>
    </message>
    <message>
        <source>--repeat は 1～10000 の整数です: %1</source>
        <translation>--repeat is a whole number from 1 to 10000: %1</translation>
    </message>
    <message>
        <source>--seed は 0～%1 の整数です: %2</source>
        <translation>--seed is a whole number from 0 to %1: %2</translation>
    </message>
    <message>
        <source>--start-jitter は 0～255 の整数です: %1</source>
        <translation>--start-jitter is a whole number from 0 to 255: %1</translation>
    </message>
    <message>
        <source>--record には記録するフォルダを指定します</source>
        <translation>--record takes the folder to record in</translation>
    </message>
    <message>
        <source>--record には --observer &lt;ID&gt; が要ります</source>
        <translation>--record needs --observer &lt;ID&gt;</translation>
    </message>
    <message>
        <source>画面とメッセージの言語: %1。既定はシステムの言語で、このプログラムにない言語なら ja です。</source>
        <translation>The language of the window and the messages: %1. By default the system&apos;s language, or ja where the program does not have it.</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>language</translation>
    </message>
    <message>
        <source>--language は %1 のどれかです: %2</source>
        <translation>--language is one of %1: %2</translation>
    </message>
    <message>
        <source>--record の代わりに、BIDS データセット&lt;フォルダ&gt;に記録します（各ランは sub-&lt;ID&gt;/ses-&lt;ラベル&gt;/beh/ に、要約と図は derivatives/lightness/ に。なければ作ります）。</source>
        <translation>Instead of --record, records into the BIDS dataset &lt;folder&gt; (each run in sub-&lt;ID&gt;/ses-&lt;label&gt;/beh/, summaries and pictures in derivatives/lightness/; made if missing).</translation>
    </message>
    <message>
        <source>データセットの説明（dataset_description.json）を作るときの名前。既定はフォルダの名前です。</source>
        <translation>The name given to the dataset&apos;s description (dataset_description.json) when it is made. By default the folder&apos;s name.</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>name</translation>
    </message>
    <message>
        <source>--record と --bids-dataset は一緒には使えません</source>
        <translation>--record and --bids-dataset cannot be used together</translation>
    </message>
    <message>
        <source>--bids-dataset にはデータセットのフォルダを指定します</source>
        <translation>--bids-dataset takes the dataset&apos;s folder</translation>
    </message>
    <message>
        <source>--dataset-name には名前を指定します</source>
        <translation>--dataset-name takes a name</translation>
    </message>
    <message>
        <source>--bids-dataset には --observer &lt;ID&gt; が要ります</source>
        <translation>--bids-dataset needs --observer &lt;ID&gt;</translation>
    </message>
    <message>
        <source>観察者の ID（英字と数字だけ、64 文字まで）。--record か --bids-dataset には必ず添えます。</source>
        <translation>The observer&apos;s ID (letters and digits only, up to 64 characters). Required with --record or --bids-dataset.</translation>
    </message>
    <message>
        <source>フォルダ %1 は BIDS データセット %2 の生データの中にあります。報告を書くフォルダを --out で指定してください</source>
        <translation>The folder %1 is inside the raw data of the BIDS dataset %2. Name the folder to write the report into with --out</translation>
    </message>
    <message>
        <source>観察者の ID は %1 文字までです（%2 文字あります）</source>
        <translation>The observer ID may have at most %1 characters (it has %2)</translation>
    </message>
    <message>
        <source>セッションのラベルは %1 文字までです（%2 文字あります）</source>
        <translation>The session label may have at most %1 characters (it has %2)</translation>
    </message>
    <message>
        <source>観察者の ID には英字と数字（A-Z, a-z, 0-9）だけが使えます: %1</source>
        <translation>The observer ID may hold only letters and digits (A-Z, a-z, 0-9): %1</translation>
    </message>
    <message>
        <source>セッションのラベルには英字と数字（A-Z, a-z, 0-9）だけが使えます: %1</source>
        <translation>The session label may hold only letters and digits (A-Z, a-z, 0-9): %1</translation>
    </message>
</context>
<context>
    <name>DatasetFiles</name>
    <message>
        <source>ファイル %1 を読めません: %2</source>
        <translation>Cannot read file %1: %2</translation>
    </message>
    <message>
        <source>%1 バイト目: %2</source>
        <translation>byte %1: %2</translation>
    </message>
    <message>
        <source>JSON のオブジェクト（{ … }）ではありません</source>
        <translation>not a JSON object ({ … })</translation>
    </message>
    <message>
        <source>%1（文字列）がありません</source>
        <translation>there is no %1 (a string)</translation>
    </message>
    <message>
        <source>DatasetType が %1 ではありません</source>
        <translation>DatasetType is not %1</translation>
    </message>
    <message>
        <source>フォルダ %1 の名前からはデータセットの名前を決められません。--dataset-name で名前を指定してください</source>
        <translation>No dataset name can be made from the name of folder %1. Give one with --dataset-name</translation>
    </message>
    <message>
        <source>データセットのフォルダ %1 を作成できません: %2</source>
        <translation>Cannot create the dataset folder %1: %2</translation>
    </message>
    <message>
        <source>フォルダではありません</source>
        <translation>not a folder</translation>
    </message>
</context>
<context>
    <name>DatasetLock</name>
    <message>
        <source>ファイル %1 を作成できません: %2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>データセットのロック %1 を、別のプログラムが %2 秒たっても放しません</source>
        <translation>Another program has held the dataset&apos;s lock %1 for %2 seconds and does not let it go</translation>
    </message>
</context>
<context>
    <name>DerivedFiles</name>
    <message>
        <source>。前の版はそのまま残り、書き込めるようになれば書き直します</source>
        <translation>. The previous version stays as it was and is rewritten once it can be written</translation>
    </message>
</context>
<context>
    <name>DesignFile</name>
    <message>
        <source>U+%1 があります。見えない書式文字（幅のない空白、文字の向きを変える文字など）は値に使えません</source>
        <translation>It holds U+%1. Invisible format characters (zero-width spaces, characters that change the text&apos;s direction and the like) cannot be used in values</translation>
    </message>
    <message>
        <source>セミコロン (;) 区切りのようです。カンマ区切りで保存し直してください（Excel は Windows の「地域」の設定にある「リストの区切り記号」で区切ります。それを , にしてから「CSV UTF-8」で保存します）</source>
        <translation>It looks semicolon-separated. Save it again comma-separated (Excel separates by the &quot;List separator&quot; of Windows&apos; &quot;Region&quot; settings: set it to , and then save as &quot;CSV UTF-8&quot;)</translation>
    </message>
    <message>
        <source>セミコロン (;) 区切りのようです。カンマ区切りで保存し直し、ファイル名を .csv にしてください（Excel は Windows の「地域」の設定にある「リストの区切り記号」で区切ります。それを , にしてから「CSV UTF-8」で保存します）</source>
        <translation>It looks semicolon-separated. Save it again comma-separated and name it .csv (Excel separates by the &quot;List separator&quot; of Windows&apos; &quot;Region&quot; settings: set it to , and then save as &quot;CSV UTF-8&quot;)</translation>
    </message>
    <message>
        <source>UTF-8 で保存し直してください（表計算ソフトなら「CSV UTF-8」で保存します）</source>
        <translation>Save it again as UTF-8 (in a spreadsheet, save as &quot;CSV UTF-8&quot;)</translation>
    </message>
    <message>
        <source>U+%1 があります。タブ、改行、制御文字は値に使えません</source>
        <translation>It holds U+%1. Tabs, line breaks and control characters cannot be used in values</translation>
    </message>
    <message>
        <source>引用符 &quot; が閉じていません（値の中で改行はできません）</source>
        <translation>The quote &quot; is not closed (a value cannot hold a line break)</translation>
    </message>
    <message>
        <source>%1 と %2 の両方があります。どちらか一方だけにしてください</source>
        <translation>Both %1 and %2 are given. Give only one of them</translation>
    </message>
    <message>
        <source>UTF-8 ではありません（バイト 0x%1）。</source>
        <translation>Not UTF-8 (byte 0x%1). </translation>
    </message>
    <message>
        <source>見出しの行がありません</source>
        <translation>There is no header line</translation>
    </message>
    <message>
        <source>タブ区切りのようです。カンマ区切りで保存し直すか、ファイル名を .tsv にしてください</source>
        <translation>It looks tab-separated. Save it again comma-separated, or name it .tsv</translation>
    </message>
    <message>
        <source>カンマ区切りのようです。ファイル名を .csv にしてください</source>
        <translation>It looks comma-separated. Name it .csv</translation>
    </message>
    <message>
        <source>%1 列目</source>
        <translation>column %1</translation>
    </message>
    <message>
        <source>列の名前が空です</source>
        <translation>the column&apos;s name is empty</translation>
    </message>
    <message>
        <source>知らない列です（使える列: %1）</source>
        <translation>unknown column (columns that can be used: %1)</translation>
    </message>
    <message>
        <source>同じ列が二つあります</source>
        <translation>the same column is there twice</translation>
    </message>
    <message>
        <source>cd/m² の列は、--luminance で画面の輝度表を与えたときだけ使えます</source>
        <translation>columns in cd/m² can be used only with a luminance table of the screen given by --luminance</translation>
    </message>
    <message>
        <source>列 %1 の値がありません</source>
        <translation>no value is given for %1</translation>
    </message>
    <message>
        <source>%1 列目の値 %2 には列がありません</source>
        <translation>value %2 in place %1 has no column in the header</translation>
    </message>
    <message>
        <source>値が %1 個あります。見出しの列は %2 個です: %3</source>
        <translation>The number of values (%1) is not the header&apos;s number of columns (%2): %3</translation>
    </message>
    <message>
        <source>整数ではありません: %1</source>
        <translation>not a whole number: %1</translation>
    </message>
    <message>
        <source>%1〜%2 の整数です: %3</source>
        <translation>a whole number from %1 to %2 is needed: %3</translation>
    </message>
    <message>
        <source>0 以上の数（小数点は .）ではありません: %1</source>
        <translation>not a number of 0 or more (with . as decimal point): %1</translation>
    </message>
    <message>
        <source>輝度表の範囲（%1〜%2 cd/m²）の外です: %3</source>
        <translation>outside the luminance table&apos;s range (%1-%2 cd/m²): %3</translation>
    </message>
    <message>
        <source>left か right のどちらかです: %1</source>
        <translation>left or right is needed: %1</translation>
    </message>
    <message>
        <source>ascending か descending のどちらかです: %1</source>
        <translation>ascending or descending is needed: %1</translation>
    </message>
    <message>
        <source>試行の行が %1 を超えます</source>
        <translation>more than %1 trial rows</translation>
    </message>
    <message>
        <source>設計ファイル %1 の %2 行目: %3</source>
        <translation>Design file %1, line %2: %3</translation>
    </message>
    <message>
        <source>設計ファイル %1 の %2 行目 %3 文字目: %4</source>
        <translation>Design file %1, line %2, character %3: %4</translation>
    </message>
    <message>
        <source>設計ファイル %1 の %2 行目、%3: %4</source>
        <translation>Design file %1, line %2, %3: %4</translation>
    </message>
    <message>
        <source>設計ファイル %1 は UTF-16 で保存されています。</source>
        <translation>Design file %1 is saved as UTF-16. </translation>
    </message>
    <message>
        <source>設計ファイル %1 の行末が CR だけです。行末を LF か CR LF にして保存し直してください</source>
        <translation>The lines of design file %1 end in CR alone. Save it again with lines ending in LF or CR LF</translation>
    </message>
    <message>
        <source>列 %1</source>
        <translation>column %1</translation>
    </message>
    <message>
        <source>設計ファイル %1 は大きすぎます（%2 MiB まで）</source>
        <translation>Design file %1 is too big (at most %2 MiB)</translation>
    </message>
    <message>
        <source>設計ファイル %1 を読めません: %2</source>
        <translation>Cannot read design file %1: %2</translation>
    </message>
    <message>
        <source>設計ファイル %1 は普通のファイルではありません（フォルダ、装置、FIFO などは読みません）</source>
        <translation>Design file %1 is not a regular file (folders, devices, FIFOs and the like are not read)</translation>
    </message>
    <message>
        <source>設計ファイル %1 に試行の行がありません</source>
        <translation>Design file %1 has no trial rows</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>予期しないエラーが発生しました</source>
        <translation>An unexpected error occurred</translation>
    </message>
</context>
<context>
    <name>ExperimentWindow</name>
    <message>
        <source>明るさの対比実験（調整法）</source>
        <translation>Lightness contrast (method of adjustment)</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>正方形の一辺</source>
        <translation>Square side</translation>
    </message>
    <message>
        <source>比較刺激の明るさ</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>階調目</source>
        <translation>level</translation>
    </message>
    <message>
        <source>テスト刺激</source>
        <translation>Test stimulus</translation>
    </message>
    <message>
        <source>比較刺激</source>
        <translation>Comparison stimulus</translation>
    </message>
    <message>
        <source>保存先とファイル名</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>比較刺激の明るさの初期値</source>
        <translation>Start values</translation>
    </message>
    <message>
        <source>と</source>
        <translation>/</translation>
    </message>
    <message>
        <source>矢印↑↓キーで調整</source>
        <translation>Adjust with ↑↓</translation>
    </message>
    <message>
        <source>データの保存機能はありません</source>
        <translation>This program saves no data</translation>
    </message>
    <message>
        <source>テスト刺激の外側の明るさ</source>
        <translation>Test surround</translation>
    </message>
    <message>
        <source>テスト刺激の明るさ</source>
        <translation>Test square</translation>
    </message>
    <message>
        <source>比較刺激の外側の明るさ</source>
        <translation>Comparison surround</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>次の試行</source>
        <translation>Next trial</translation>
    </message>
    <message>
        <source>テスト刺激を保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>比較刺激の提示</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>下から（上昇）</source>
        <translation>From below</translation>
    </message>
    <message>
        <source>上から（下降）</source>
        <translation>From above</translation>
    </message>
    <message>
        <source>画面に表示された刺激の明るさが、描いた明るさと一致しません。画面が各色 8 ビットで表示していないか、色の補正や拡大が掛かっています。このままでは刺激を正確に提示できません。</source>
        <translation>The grey levels shown on the screen are not the ones drawn. The screen does not show 8 bits per colour, or a colour correction or scaling is applied. As it is, the stimuli cannot be presented exactly.</translation>
    </message>
    <message>
        <source>%1 試行 %2 / %3</source>
        <translation>%1: trial %2 / %3</translation>
    </message>
    <message>
        <source>観察者の画面（%1×%2）は刺激（%3×%4）より狭く、刺激の一部が画面の外にはみ出して見えません。倍率を下げるか、広い画面を使ってください。</source>
        <translation>The observer&apos;s screen (%1×%2) is smaller than the stimuli (%3×%4): part of the stimuli falls outside it and cannot be seen. Lower the scale or use a larger screen.</translation>
    </message>
    <message>
        <source>観察者の画面に表示された刺激の明るさが、描いた明るさと一致しません。その画面が各色 8 ビットで表示していないか、色の補正や拡大が掛かっています。このままでは刺激を正確に提示できません。</source>
        <translation>The grey levels shown on the observer&apos;s screen are not the ones drawn. That screen does not show 8 bits per colour, or a colour correction or scaling is applied. As it is, the stimuli cannot be presented exactly.</translation>
    </message>
    <message>
        <source>観察者の画面がなくなりました。観察者の表示を閉じ、この画面で実験を続けます。</source>
        <translation>The observer&apos;s screen is gone. The observer&apos;s view is closed; the experiment continues on this screen.</translation>
    </message>
    <message numerus="yes">
        <source>%1 全 %n 試行 終了</source>
        <translation>
            <numerusform>%1: %n trial done</numerusform>
            <numerusform>%1: all %n trials done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>系列の %n 試行がすべて終わりました。記録はここまでです</source>
        <translation>
            <numerusform>The series&apos; only trial is done. The recording ends here</numerusform>
            <numerusform>All %n trials of the series are done. The recording ends here</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>記録中: %n 試行</source>
        <translation>
            <numerusform>Recording: %n trial</numerusform>
            <numerusform>Recording: %n trials</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>（%n 試行が書き込み待ち）</source>
        <translation>
            <numerusform> (%n waiting to be written)</numerusform>
            <numerusform> (%n waiting to be written)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GreyScreen</name>
    <message>
        <source>輝度の測定: 画面</source>
        <translation>Measuring luminance: screen</translation>
    </message>
</context>
<context>
    <name>GroupReport</name>
    <message>
        <source>%1（%2 行）と同じランの写しです（こちらは %3 行）</source>
        <translation>a copy of the same run as %1 (rows there: %2, here: %3)</translation>
    </message>
    <message>
        <source>除外: %1: %2</source>
        <translation>Left out: %1: %2</translation>
    </message>
    <message>
        <source>フォルダ %1 がありません</source>
        <translation>Folder %1 does not exist</translation>
    </message>
    <message>
        <source>フォルダ %1 に結果ファイル（sub-*_ses-*_task-lightness_run-*_beh.tsv）がありません</source>
        <translation>Folder %1 holds no results files (sub-*_ses-*_task-lightness_run-*_beh.tsv)</translation>
    </message>
    <message>
        <source>%1 ファイルを使い、%2 ファイルを除外しました</source>
        <translation>Files used: %1, left out: %2</translation>
    </message>
    <message>
        <source>使える結果ファイルがありません（%1）</source>
        <translation>No results file can be used (%1)</translation>
    </message>
    <message>
        <source>観察者 %1 人（%2 ファイル）</source>
        <translation>Observers: %1, files: %2</translation>
    </message>
    <message>
        <source>フォルダ %1 を作成できません</source>
        <translation>Cannot create folder %1</translation>
    </message>
    <message numerus="yes">
        <source>%1。観察者 %n 人の報告を %2 に書きました</source>
        <translation>
            <numerusform>%1. The report of %n observer is written to %2</numerusform>
            <numerusform>%1. The report of %n observers is written to %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GroupSummary</name>
    <message numerus="yes">
        <source>色と形の印は各観察者の主観的等価点（観察者 %n 人。凡例に名前を挙げるのは %1 人まで）</source>
        <translation>
            <numerusform>Coloured marks: each observer&apos;s point of subjective equality (%n observer; the legend names up to %1)</numerusform>
            <numerusform>Coloured marks: each observer&apos;s point of subjective equality (%n observers; the legend names up to %1)</numerusform>
        </translation>
    </message>
    <message>
        <source>テスト刺激の正方形</source>
        <translation>test square</translation>
    </message>
    <message>
        <source>平均（± 1 標準誤差）</source>
        <translation>mean (± 1 standard error)</translation>
    </message>
</context>
<context>
    <name>IntegerText</name>
    <message>
        <source>&apos;%1&apos; は整数ではありません</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>LuminanceCurve</name>
    <message>
        <source>階調</source>
        <translation>grey level</translation>
    </message>
    <message>
        <source>輝度 (cd/m²)</source>
        <translation>luminance (cd/m²)</translation>
    </message>
</context>
<context>
    <name>LuminanceTable</name>
    <message>
        <source>引用符 &quot; が閉じていません</source>
        <translation>the quote &quot; is not closed</translation>
    </message>
    <message>
        <source>小数点は「,」ではなく「.」です（例 12.5）: &apos;%1&apos;</source>
        <translation>the decimal point is &quot;.&quot;, not &quot;,&quot; (e.g. 12.5): &apos;%1&apos;</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>輝度表 %1 の %2 行目、%3 列目%4: %5</source>
        <translation>Luminance table %1, line %2, column %3%4: %5</translation>
    </message>
    <message>
        <source>階調は 0〜255 の整数です: %1</source>
        <translation>a grey level is a whole number from 0 to 255: %1</translation>
    </message>
    <message>
        <source>輝度は 0 以上の数で、小数点は「.」です（例 12.5）: %1</source>
        <translation>a luminance is a number of 0 or more, with &quot;.&quot; as decimal point (e.g. 12.5): %1</translation>
    </message>
    <message>
        <source>輝度表 %1 を読めません: %2</source>
        <translation>Cannot read luminance table %1: %2</translation>
    </message>
    <message>
        <source>見出しは grey_level と luminance の 2 列です: %1</source>
        <translation>the header must have the two columns grey_level and luminance: %1</translation>
    </message>
    <message>
        <source>見出しは %1 です: %2</source>
        <translation>the header must be %1: %2</translation>
    </message>
    <message>
        <source>輝度の値がありません</source>
        <translation>there is no luminance</translation>
    </message>
    <message>
        <source>最初の階調は 0 です: %1</source>
        <translation>the first grey level must be 0: %1</translation>
    </message>
    <message>
        <source>階調は前の行の %1 より大きくなければなりません: %2</source>
        <translation>each grey level must be greater than the previous row&apos;s %1: %2</translation>
    </message>
    <message>
        <source>輝度が前の行の %1 より小さくなっています（階調が上がって輝度が下がるのは読み違いです）: %2</source>
        <translation>the luminance is lower than the previous row&apos;s %1 (a luminance that falls as the grey level rises is a misreading): %2</translation>
    </message>
    <message>
        <source>行がありません。階調 0 から 255 までの行が要ります</source>
        <translation>there are no rows; rows from grey level 0 to 255 are needed</translation>
    </message>
    <message>
        <source>最後の階調は 255 です: &apos;%1&apos;</source>
        <translation>the last grey level must be 255: &apos;%1&apos;</translation>
    </message>
    <message numerus="yes">
        <source>値が %n 個あります。grey_level と luminance の 2 個です</source>
        <translation>
            <numerusform>it has %n value; it must have two, grey_level and luminance</numerusform>
            <numerusform>it has %n values; it must have two, grey_level and luminance</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>%1: %2 %3x%4+%5+%6 倍率 %7 色深度 %8 ビット %9 Hz
</source>
        <translation>%1: %2 %3x%4+%5+%6 scale %7 depth %8 bits %9 Hz
</translation>
    </message>
    <message>
        <source>画面 %1 はありません。画面は:
%2</source>
        <translation>There is no screen %1. The screens are:
%2</translation>
    </message>
    <message>
        <source>種: %1（--seed %1 で同じ試行の順を繰り返せます）
</source>
        <translation>Seed: %1 (--seed %1 repeats the same order of trials)
</translation>
    </message>
    <message numerus="yes">
        <source>系列の %n 試行はすべて記録されました。控えてあった試行を %1 に書き込みました</source>
        <translation>
            <numerusform>The series&apos; only trial is recorded. The trial that was kept aside is written to %1</numerusform>
            <numerusform>All %n trials of the series are recorded. The trials that were kept aside are written to %1</numerusform>
        </translation>
    </message>
    <message>
        <source>参加者 sub-%1 を参加者の表に書き加えられません: %2。記録はこのまま続けます（このデータセットに次に記録を始めるとき、どの観察者でも書き加えます）</source>
        <translation>Cannot add participant sub-%1 to the participants table: %2. The recording goes on (the next start in this dataset, with any observer, adds it)</translation>
    </message>
</context>
<context>
    <name>MeasureLuminance</name>
    <message>
        <source>%1 はすでにあります。測定の値で置き換えますか？</source>
        <translation>%1 already exists. Replace it with the measured values?</translation>
    </message>
    <message>
        <source>置き換える(&amp;O)</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>やめる</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 はそのままです。測定はしませんでした。</source>
        <translation>%1 is left as it was. Nothing was measured.</translation>
    </message>
</context>
<context>
    <name>Measurement</name>
    <message>
        <source>%1。測定はしませんでした。</source>
        <translation>%1. Nothing was measured.</translation>
    </message>
    <message>
        <source>%1 に書き込めなかった測定値があります。表は最後に書き込めた時のままです。</source>
        <translation>Some readings could not be written to %1. The table is as it was last written.</translation>
    </message>
</context>
<context>
    <name>MeasurementDialog</name>
    <message>
        <source>画面の中央で輝度計を読み、cd/m² で入力して Enter を押してください。</source>
        <translation>Read the photometer at the centre of the screen, type the reading in cd/m² and press Enter.</translation>
    </message>
    <message>
        <source>戻る(&amp;B)</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>輝度の測定</source>
        <translation>Measuring luminance</translation>
    </message>
    <message>
        <source>階調 %1 の %2 cd/m² は階調 %3 の %4 cd/m² より低い値です。読み違いなら「戻る」で測り直してください。</source>
        <translation>%2 cd/m² at grey level %1 is lower than %4 cd/m² at grey level %3. If it is a misreading, measure again with &quot;Back&quot;.</translation>
    </message>
    <message>
        <source>0 から 100000 までの数を入力してください（小数点は「.」、例 12.5）: &apos;%1&apos;</source>
        <translation>Type a number from 0 to 100000 (with &quot;.&quot; as decimal point, e.g. 12.5): &apos;%1&apos;</translation>
    </message>
    <message>
        <source>階調 %1（%2 / %3）</source>
        <translation>Grey level %1 (%2 / %3)</translation>
    </message>
    <message>
        <source>最高と最低の輝度の比: %1 : 1</source>
        <translation>Ratio of the highest to the lowest luminance: %1 : 1</translation>
    </message>
    <message>
        <source>最低の輝度が 0 cd/m² なので、最高と最低の輝度の比は求まりません。</source>
        <translation>The lowest luminance is 0 cd/m², so the ratio of the highest to the lowest has no value.</translation>
    </message>
    <message>
        <source>測定値は %1 に保存しました（輝度表として --luminance で使えます）。</source>
        <translation>The readings are saved in %1 (usable as a luminance table with --luminance).</translation>
    </message>
    <message numerus="yes">
        <source>測定が終わりました（%n 階調）</source>
        <translation>
            <numerusform>The measurement is done (%n grey level)</numerusform>
            <numerusform>The measurement is done (%n grey levels)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ObserverTexts</name>
    <message>
        <source>↑↓ で動く四角の明るさを、もう一方の四角と同じに見えるように合わせてください。PageUp / PageDown で 10 段ずつ動きます。合ったら Enter を押してください。Enter で始めます。</source>
        <translation>With ↑↓, adjust the square that moves until it looks as light as the other square. PageUp / PageDown move it by 10 steps. When they match, press Enter. Press Enter to begin.</translation>
    </message>
    <message>
        <source>終わりました。ありがとうございました。</source>
        <translation>Finished. Thank you.</translation>
    </message>
</context>
<context>
    <name>ObserverView</name>
    <message>
        <source>観察者の画面</source>
        <translation>Observer&apos;s screen</translation>
    </message>
</context>
<context>
    <name>Participants</name>
    <message>
        <source>UTF-8 ではありません（%1 バイト目）</source>
        <translation>not UTF-8 (byte %1)</translation>
    </message>
    <message>
        <source>見出しの行がありません</source>
        <translation>There is no header line</translation>
    </message>
    <message>
        <source>最初の列が participant_id ではありません: %1</source>
        <translation>the first column is not participant_id: %1</translation>
    </message>
    <message>
        <source>%1 行目の列の数が %2 です（見出しは %3 列です）</source>
        <translation>the number of cells on line %1 is %2, not the header&apos;s %3</translation>
    </message>
    <message>
        <source>ファイル %1 を読めません: %2</source>
        <translation>Cannot read file %1: %2</translation>
    </message>
    <message>
        <source>%1 行目の途中に CR があります（行の終わりは LF か CR LF です）</source>
        <translation>line %1 holds a CR within it (lines end in LF or CR LF)</translation>
    </message>
</context>
<context>
    <name>QuotedValue</name>
    <message numerus="yes">
        <source>（%n 文字）</source>
        <translation>
            <numerusform> (%n character)</numerusform>
            <numerusform> (%n characters)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecordedRun</name>
    <message>
        <source>最後の記録 (run %1) の結果のファイルがリンクになっています。リンクの先には書き込みません</source>
        <translation>The results file of the last recording (run %1) is a link. Nothing is written where a link leads</translation>
    </message>
    <message>
        <source>最後の記録 (run %1) の結果のファイルがフォルダです</source>
        <translation>The results file of the last recording (run %1) is a folder</translation>
    </message>
    <message>
        <source>最後の記録 (run %1) の結果のファイルが普通のファイルではありません（装置、FIFO など）</source>
        <translation>The results file of the last recording (run %1) is not a regular file (a device, a FIFO or the like)</translation>
    </message>
    <message>
        <source>Fields が JSON のオブジェクトではありません</source>
        <translation>Fields is not a JSON object</translation>
    </message>
    <message>
        <source>Fields の %1 が%2ではありません: %3</source>
        <translation>%1 of Fields is not %2: %3</translation>
    </message>
    <message>
        <source> 1 以上の整数</source>
        <translation>a whole number of 1 or more</translation>
    </message>
    <message>
        <source>文字列</source>
        <translation>a string</translation>
    </message>
    <message>
        <source> ascending、descending、n/a のどれか</source>
        <translation>one of ascending, descending and n/a</translation>
    </message>
    <message>
        <source> left か right のどちらか</source>
        <translation>left or right</translation>
    </message>
    <message>
        <source>ファイル %1 を読めません: %2</source>
        <translation>Cannot read file %1: %2</translation>
    </message>
    <message>
        <source>最後の記録 (run %1) の結果のファイルがありません</source>
        <translation>The results file of the last recording (run %1) is missing</translation>
    </message>
    <message>
        <source>余分な列 %1</source>
        <translation>extra column %1</translation>
    </message>
    <message>
        <source>足りない列 %1</source>
        <translation>missing column %1</translation>
    </message>
    <message>
        <source>列の順が違います</source>
        <translation>the columns are in another order</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 は別の記録 %2（%3 開始）の控えです。取り込みません</source>
        <translation>%1 holds rows kept aside for another recording, %2 (started %3). They are not taken in</translation>
    </message>
    <message>
        <source>%1 には、どの記録の控えかを示す %2 がありません。取り込みません</source>
        <translation>%1 has no %2 to say which recording its rows were kept aside for. They are not taken in</translation>
    </message>
    <message>
        <source>ファイル %1 は記録 %2 の控えのはずですが、見出しの列が違います</source>
        <translation>File %1 should hold rows kept aside for recording %2, but its header&apos;s columns differ</translation>
    </message>
    <message>
        <source>ファイル %1 に控えてある試行 %2 は、記録 %3 の続きでもその中の行でもありません</source>
        <translation>Trial %2 kept aside in file %1 neither follows recording %3 nor is one of its rows</translation>
    </message>
    <message>
        <source>先頭にバイト順マーク (BOM) があります。ほかのプログラムで保存し直されたようです</source>
        <translation>it begins with a byte-order mark (BOM); it seems to have been saved again by another program</translation>
    </message>
    <message>
        <source>行末が CR LF です。ほかのプログラムで保存し直されたようです</source>
        <translation>its lines end in CR LF; it seems to have been saved again by another program</translation>
    </message>
    <message>
        <source>設計ファイル (--design) を使って記録されています</source>
        <translation>it was recorded with a design file (--design)</translation>
    </message>
    <message>
        <source>設計ファイル (--design) なしで記録されています</source>
        <translation>it was recorded without a design file (--design)</translation>
    </message>
    <message>
        <source>観察者の画面 (--observer-screen) を使って記録されています</source>
        <translation>it was recorded with the observer&apos;s screen (--observer-screen)</translation>
    </message>
    <message>
        <source>観察者の画面 (--observer-screen) なしで記録されています</source>
        <translation>it was recorded without the observer&apos;s screen (--observer-screen)</translation>
    </message>
    <message>
        <source>輝度表 (--luminance) を使って記録されています</source>
        <translation>it was recorded with a luminance table (--luminance)</translation>
    </message>
    <message>
        <source>輝度表 (--luminance) なしで記録されています</source>
        <translation>it was recorded without a luminance table (--luminance)</translation>
    </message>
    <message>
        <source>見出しの列がこのプログラムの書く列と違います（%1）</source>
        <translation>the header&apos;s columns are not those this program writes (%1)</translation>
    </message>
    <message>
        <source>%1 に観察者 %2、セッション %3 の記録がありません</source>
        <translation>%1 holds no recording of observer %2, session %3</translation>
    </message>
    <message>
        <source>JSON のオブジェクト（{ … }）ではありません</source>
        <translation>not a JSON object ({ … })</translation>
    </message>
    <message>
        <source>見出しの行がありません</source>
        <translation>There is no header line</translation>
    </message>
    <message>
        <source>最後の行 (%1 行目) に行末がありません。ほかのプログラムで保存し直されたようです。行末を戻してから続けてください</source>
        <translation>the last line (line %1) has no line end; it seems to have been saved again by another program. Put the line end back, then continue</translation>
    </message>
    <message>
        <source>ファイル %1 を読めません: %2 行目が結果の行として読めません</source>
        <translation>Cannot read file %1: line %2 cannot be read as a row of results</translation>
    </message>
    <message>
        <source>%1 行目の試行番号は %2 のはずですが、%3 です</source>
        <translation>the trial number on line %1 should be %2, but it is %3</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>観察者 %1&#x3000;セッション %2&#x3000;ラン %3</source>
        <translation>Observer %1   Session %2   Run %3</translation>
    </message>
</context>
<context>
    <name>ResultsFile</name>
    <message>
        <source>ファイル %1 を作成できません: %2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>ファイル %1 に書き込めません: %2</source>
        <translation>Cannot write to file %1: %2</translation>
    </message>
    <message>
        <source>ファイル %1 を開けません: %2</source>
        <translation>Cannot open file %1: %2</translation>
    </message>
    <message>
        <source>ファイル %1 を読めません: %2</source>
        <translation>Cannot read file %1: %2</translation>
    </message>
    <message>
        <source>ファイル %1 には、いま動いている別の lightness が記録しています</source>
        <translation>Another lightness, running now, is recording into file %1</translation>
    </message>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>the file cannot be found</translation>
    </message>
    <message>
        <source>ファイルが別のものに置き換えられています</source>
        <translation>the file has been replaced by another</translation>
    </message>
    <message>
        <source>ファイルがほかのプログラムに書き換えられています</source>
        <translation>the file has been changed by another program</translation>
    </message>
</context>
<context>
    <name>ResultsReader</name>
    <message>
        <source>リンクの先がありません（%1）</source>
        <translation>the link leads nowhere (%1)</translation>
    </message>
    <message>
        <source>ファイルではありません</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>フォルダを開けません: %1</source>
        <translation>cannot open the folder: %1</translation>
    </message>
    <message>
        <source>サイドカー %1 がこのプログラムの書くどのサイドカーより大きく、壊れています</source>
        <translation>sidecar %1 is larger than any sidecar this program writes: it is damaged</translation>
    </message>
    <message>
        <source>%1 行目がこのプログラムの書くどの行より長く（%2 MiB を超えます）、壊れています</source>
        <translation>line %1 is longer than any line this program writes (over %2 MiB): it is damaged</translation>
    </message>
    <message>
        <source>サイドカー %1 を読めません: %2</source>
        <translation>cannot read sidecar %1: %2</translation>
    </message>
    <message>
        <source>サイドカー %1 が JSON のオブジェクトではありません: %2</source>
        <translation>sidecar %1 is not a JSON object: %2</translation>
    </message>
    <message>
        <source>サイドカーの観察者（%1）がファイル名の観察者（%2）と違います</source>
        <translation>the sidecar&apos;s observer (%1) is not the file name&apos;s (%2)</translation>
    </message>
    <message>
        <source>読めません: %1</source>
        <translation>cannot be read: %1</translation>
    </message>
    <message>
        <source>このプログラムの列がありません（%1）</source>
        <translation>this program&apos;s columns are missing (%1)</translation>
    </message>
    <message>
        <source>%1 行目が試行の行として読めません</source>
        <translation>line %1 cannot be read as a trial&apos;s row</translation>
    </message>
</context>
<context>
    <name>Resume</name>
    <message>
        <source>--observer-paced なしで記録されています</source>
        <translation>it was recorded without --observer-paced</translation>
    </message>
    <message>
        <source>--inter-trial %1 で記録されています</source>
        <translation>it was recorded with --inter-trial %1</translation>
    </message>
    <message>
        <source>--observer-paced 付き（--inter-trial %1）で記録されています</source>
        <translation>it was recorded with --observer-paced (--inter-trial %1)</translation>
    </message>
</context>
<context>
    <name>RunFiles</name>
    <message>
        <source>記録フォルダ %1 を作成できません: %2</source>
        <translation>Cannot create the recording folder %1: %2</translation>
    </message>
    <message>
        <source>フォルダではありません</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>控えてあった試行をファイル %1 に書き込めません: %2</source>
        <translation>Cannot write the trials kept aside to file %1: %2</translation>
    </message>
    <message>
        <source>%1 に控えてあった試行はすでに %2 にあります。控えを消しました</source>
        <translation>The trials kept aside in %1 are already in %2. The copy is removed</translation>
    </message>
    <message>
        <source>ファイル %1 に書き込めません: %2。この試行は、次の試行と一緒にもう一度書き込みます%3</source>
        <translation>Cannot write to file %1: %2. This trial is written again with the next one%3</translation>
    </message>
    <message>
        <source>（それまでは %1 に控えてあります）</source>
        <translation> (until then it is kept in %1)</translation>
    </message>
    <message>
        <source>（控えのファイルも書けません: %1）</source>
        <translation> (the copy cannot be written either: %1)</translation>
    </message>
    <message numerus="yes">
        <source>%1 に控えてあった %n 試行を %2 に書き込みました</source>
        <translation>
            <numerusform>%n trial kept aside in %1 is written to %2</numerusform>
            <numerusform>%n trials kept aside in %1 are written to %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 試行をファイル %1 に書き込めませんでした（%2）。それらの試行は %3 に書き込みました</source>
        <translation>
            <numerusform>%n trial could not be written to file %1 (%2). It is written to %3</numerusform>
            <numerusform>%n trials could not be written to file %1 (%2). They are written to %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 試行をファイル %1 にも控えのファイル %2 にも書き込めませんでした（%3）。それらの試行は失われました</source>
        <translation>
            <numerusform>%n trial could be written neither to file %1 nor to the copy %2 (%3). It is lost</numerusform>
            <numerusform>%n trials could be written neither to file %1 nor to the copy %2 (%3). They are lost</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 試行をファイル %1 にも控えのファイルにも書き込めませんでした（%2）。それらの試行は失われました</source>
        <translation>
            <numerusform>%n trial could be written neither to file %1 nor to a copy (%2). It is lost</numerusform>
            <numerusform>%n trials could be written neither to file %1 nor to a copy (%2). They are lost</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>（その前の %n 試行は %1 に書き込みました）</source>
        <translation>
            <numerusform> (the one trial before is written to %1)</numerusform>
            <numerusform> (the %n trials before are written to %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Series</name>
    <message>
        <source>試行が %1 回になります（表の %2 行 × --repeat %3）。一度に計画できるのは %4 回までです</source>
        <translation>That makes %1 trials (%2 rows of the table × --repeat %3). At most %4 trials can be planned at once</translation>
    </message>
</context>
<context>
    <name>SessionRecord</name>
    <message>
        <source>記録 %1 を続けられません: %2</source>
        <translation>Cannot continue recording %1: %2</translation>
    </message>
    <message>
        <source>設計ファイル %1 から記録されています。--design %1 を付けて続けてください</source>
        <translation>it was recorded from design file %1. Continue with --design %1</translation>
    </message>
    <message>
        <source>設計ファイルなしで記録されています。--design を付けずに続けてください</source>
        <translation>it was recorded without a design file. Continue without --design</translation>
    </message>
    <message>
        <source>別の設計ファイルから記録されています（%1、SHA-256 %2）</source>
        <translation>it was recorded from another design file (%1, SHA-256 %2)</translation>
    </message>
    <message>
        <source>--repeat %1 で記録されています</source>
        <translation>it was recorded with --repeat %1</translation>
    </message>
    <message>
        <source>--shuffle 付きで記録されています</source>
        <translation>it was recorded with --shuffle</translation>
    </message>
    <message>
        <source>--shuffle なしで記録されています</source>
        <translation>it was recorded without --shuffle</translation>
    </message>
    <message>
        <source>--start-jitter %1 で記録されています</source>
        <translation>it was recorded with --start-jitter %1</translation>
    </message>
    <message>
        <source>--seed %1 で記録されています</source>
        <translation>it was recorded with --seed %1</translation>
    </message>
    <message>
        <source>試行 %1 は設計の試行の数を超えています</source>
        <translation>trial %1 is beyond the design&apos;s number of trials</translation>
    </message>
    <message>
        <source>試行 %1 は設計の %2 行目（反復 %3）のはずですが、記録は %4 行目（反復 %5）です</source>
        <translation>trial %1 should be the design&apos;s row %2 (repetition %3), but the recording has row %4 (repetition %5)</translation>
    </message>
    <message>
        <source>言語 %1 で記録されています。--language %1 を付けて続けてください</source>
        <translation>it was recorded in language %1. Continue with --language %1</translation>
    </message>
    <message numerus="yes">
        <source>系列の %n 試行はすべて記録されています</source>
        <translation>
            <numerusform>the series&apos; only trial is recorded already</numerusform>
            <numerusform>all %n trials of the series are recorded already</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Sidecar</name>
    <message>
        <source>サイドカーの %1 が%2ではありません</source>
        <translation>the sidecar&apos;s %1 is not %2</translation>
    </message>
    <message>
        <source> JSON のオブジェクト</source>
        <translation>a JSON object</translation>
    </message>
    <message>
        <source> %1〜%2 の整数</source>
        <translation>a whole number from %1 to %2</translation>
    </message>
    <message>
        <source> true か false</source>
        <translation>true or false</translation>
    </message>
    <message>
        <source>文字列</source>
        <translation>a string</translation>
    </message>
</context>
<context>
    <name>SummaryChart</name>
    <message numerus="yes">
        <source>ほか %n 条件は図になく、表にだけあります</source>
        <translation>
            <numerusform>%n more condition is only in the table, not in the picture</numerusform>
            <numerusform>%n more conditions are only in the table, not in the picture</numerusform>
        </translation>
    </message>
    <message>
        <source>テスト刺激の正方形</source>
        <translation>test square</translation>
    </message>
    <message>
        <source>上昇系列の平均</source>
        <translation>ascending mean</translation>
    </message>
    <message>
        <source>下降系列の平均</source>
        <translation>descending mean</translation>
    </message>
    <message>
        <source>主観的等価点（± 1 SD）</source>
        <translation>PSE (± 1 SD)</translation>
    </message>
    <message>
        <source>比較刺激の正方形の明るさ（階調）</source>
        <translation>comparison square (grey level)</translation>
    </message>
    <message>
        <source>比較刺激の正方形の輝度（cd/m²）</source>
        <translation>comparison square luminance (cd/m²)</translation>
    </message>
    <message>
        <source>条件（ラベルがなければ テスト周辺/テスト正方形/一辺/比較周辺）</source>
        <translation>condition (without a label: test surround/test square/side/comparison surround)</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>。%1 は前の版に戻しました</source>
        <translation>. %1 was put back as it was</translation>
    </message>
    <message>
        <source>。%1 は新しい版のままで、前の版に戻せませんでした</source>
        <translation>. %1 stays the new version: its previous version could not be put back</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>ファイル %1 を書き込めません: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>前の版を残しておけません（%1）</source>
        <translation>cannot keep the previous version (%1)</translation>
    </message>
    <message>
        <source>%1（前の版は %2）</source>
        <translation>%1 (its previous version is %2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
</TS>
