<?xml version="1.0" encoding="UTF-8"?>
<!-- The parts both box-score templates share: the A4 page, the game's heading
     with the score and the points per quarter, and one team's box score.
     A value the game file leaves out is the model's default, 0, so numbers
     are read with sum(), which gives 0 for a missing element. -->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">

  <xsl:variable name="game" select="/TCNGame"/>
  <xsl:variable name="team" select="/TCNGame/Team/TCNTeam"/>
  <xsl:variable name="opponents" select="/TCNGame/Opponents/TCNTeam"/>

  <xsl:attribute-set name="cell">
    <xsl:attribute name="padding">0.6mm 0.8mm</xsl:attribute>
    <xsl:attribute name="border-bottom">0.2pt solid #B0B0B0</xsl:attribute>
    <xsl:attribute name="text-align">center</xsl:attribute>
  </xsl:attribute-set>

  <xsl:attribute-set name="head-cell" use-attribute-sets="cell">
    <xsl:attribute name="background-color">#1F3A5F</xsl:attribute>
    <xsl:attribute name="color">#FFFFFF</xsl:attribute>
    <xsl:attribute name="font-weight">bold</xsl:attribute>
  </xsl:attribute-set>

  <xsl:template name="layout">
    <fo:layout-master-set>
      <fo:simple-page-master master-name="A4" page-width="210mm" page-height="297mm"
                             margin-top="12mm" margin-bottom="10mm"
                             margin-left="12mm" margin-right="12mm">
        <fo:region-body margin-bottom="8mm"/>
        <fo:region-after extent="6mm"/>
      </fo:simple-page-master>
    </fo:layout-master-set>
  </xsl:template>

  <!-- One page per team: the game's heading, then the team's box score. -->
  <xsl:template name="team-page">
    <xsl:param name="side"/>
    <fo:page-sequence master-reference="A4" font-family="Helvetica" font-size="8pt">
      <fo:static-content flow-name="xsl-region-after">
        <fo:block font-size="7pt" color="#707070" text-align-last="justify">
          <xsl:value-of select="$game/Description"/>
          <fo:leader leader-pattern="space"/>
          <xsl:text>Courtnote - page </xsl:text>
          <fo:page-number/>
        </fo:block>
      </fo:static-content>
      <fo:flow flow-name="xsl-region-body">
        <xsl:call-template name="heading"/>
        <xsl:call-template name="box-score">
          <xsl:with-param name="side" select="$side"/>
        </xsl:call-template>
      </fo:flow>
    </fo:page-sequence>
  </xsl:template>

  <xsl:template name="heading">
    <fo:block font-size="9pt" color="#505050">
      <xsl:value-of select="$game/Competition"/>
      <xsl:if test="string($game/Season)">
        <xsl:text> - </xsl:text>
        <xsl:value-of select="$game/Season"/>
      </xsl:if>
      <xsl:if test="sum($game/Turn) &gt; 0">
        <xsl:text> - Round </xsl:text>
        <xsl:value-of select="$game/Turn"/>
      </xsl:if>
    </fo:block>
    <fo:block font-size="9pt" color="#505050" space-after="3mm">
      <xsl:value-of select="$game/DateTimeStr"/>
      <xsl:if test="string($game/Place)">
        <xsl:text> - </xsl:text>
        <xsl:value-of select="$game/Place"/>
      </xsl:if>
    </fo:block>
    <fo:table table-layout="fixed" width="100%" space-after="3mm">
      <fo:table-column column-width="42%"/>
      <fo:table-column column-width="16%"/>
      <fo:table-column column-width="42%"/>
      <fo:table-body>
        <fo:table-row>
          <fo:table-cell display-align="center">
            <fo:block font-size="16pt" font-weight="bold" text-align="end">
              <xsl:value-of select="$team/Description"/>
            </fo:block>
          </fo:table-cell>
          <fo:table-cell display-align="center">
            <fo:block font-size="20pt" font-weight="bold" text-align="center">
              <xsl:value-of select="sum($team/Points)"/>
              <xsl:text> - </xsl:text>
              <xsl:value-of select="sum($opponents/Points)"/>
            </fo:block>
          </fo:table-cell>
          <fo:table-cell display-align="center">
            <fo:block font-size="16pt" font-weight="bold" text-align="start">
              <xsl:value-of select="$opponents/Description"/>
            </fo:block>
          </fo:table-cell>
        </fo:table-row>
      </fo:table-body>
    </fo:table>
    <xsl:call-template name="quarters"/>
  </xsl:template>

  <!-- Points of each quarter and of extra time, then the final score. -->
  <xsl:template name="quarters">
    <xsl:variable name="quarters" select="$game/Quarters/TCNQuarter"/>
    <xsl:if test="$quarters">
      <fo:table table-layout="fixed" width="100%" space-after="5mm">
        <fo:table-column column-width="40mm"/>
        <xsl:for-each select="$quarters">
          <fo:table-column column-width="proportional-column-width(1)"/>
        </xsl:for-each>
        <fo:table-column column-width="proportional-column-width(1)"/>
        <fo:table-header>
          <fo:table-row>
            <fo:table-cell xsl:use-attribute-sets="head-cell">
              <fo:block text-align="start">Points</fo:block>
            </fo:table-cell>
            <xsl:for-each select="$quarters">
              <fo:table-cell xsl:use-attribute-sets="head-cell">
                <fo:block><xsl:value-of select="Description"/></fo:block>
              </fo:table-cell>
            </xsl:for-each>
            <fo:table-cell xsl:use-attribute-sets="head-cell">
              <fo:block>Final</fo:block>
            </fo:table-cell>
          </fo:table-row>
        </fo:table-header>
        <fo:table-body>
          <xsl:call-template name="quarter-row">
            <xsl:with-param name="name" select="$team/Description"/>
            <xsl:with-param name="quarters" select="$quarters"/>
            <xsl:with-param name="field" select="'Team_Partial_Points'"/>
            <xsl:with-param name="total" select="sum($team/Points)"/>
          </xsl:call-template>
          <xsl:call-template name="quarter-row">
            <xsl:with-param name="name" select="$opponents/Description"/>
            <xsl:with-param name="quarters" select="$quarters"/>
            <xsl:with-param name="field" select="'Opponents_Partial_Points'"/>
            <xsl:with-param name="total" select="sum($opponents/Points)"/>
          </xsl:call-template>
        </fo:table-body>
      </fo:table>
    </xsl:if>
  </xsl:template>

  <xsl:template name="quarter-row">
    <xsl:param name="name"/>
    <xsl:param name="quarters"/>
    <xsl:param name="field"/>
    <xsl:param name="total"/>
    <fo:table-row>
      <fo:table-cell xsl:use-attribute-sets="cell">
        <fo:block text-align="start" font-weight="bold"><xsl:value-of select="$name"/></fo:block>
      </fo:table-cell>
      <xsl:for-each select="$quarters">
        <fo:table-cell xsl:use-attribute-sets="cell">
          <fo:block><xsl:value-of select="sum(*[local-name() = $field])"/></fo:block>
        </fo:table-cell>
      </xsl:for-each>
      <fo:table-cell xsl:use-attribute-sets="cell">
        <fo:block font-weight="bold"><xsl:value-of select="$total"/></fo:block>
      </fo:table-cell>
    </fo:table-row>
  </xsl:template>

  <!-- One team's players and totals. -->
  <xsl:template name="box-score">
    <xsl:param name="side"/>
    <fo:block font-size="12pt" font-weight="bold" space-after="1mm">
      <xsl:value-of select="$side/Description"/>
    </fo:block>
    <xsl:if test="string($side/Coach)">
      <fo:block color="#505050" space-after="2mm">
        <xsl:text>Coach: </xsl:text>
        <xsl:value-of select="$side/Coach"/>
      </fo:block>
    </xsl:if>
    <fo:table table-layout="fixed" width="100%">
      <fo:table-column column-width="7mm"/>
      <fo:table-column column-width="45mm"/>
      <fo:table-column column-width="11mm"/>
      <fo:table-column column-width="9mm"/>
      <fo:table-column column-width="11mm" number-columns-repeated="3"/>
      <fo:table-column column-width="8mm" number-columns-repeated="9"/>
      <fo:table-column column-width="9mm"/>
      <fo:table-header>
        <fo:table-row>
          <xsl:call-template name="head">
            <xsl:with-param name="texts"
                            select="'#|Player|Min|Pts|FT|2P|3P|OR|DR|TR|AS|ST|BS|TO|PF|FD|Eval|'"/>
          </xsl:call-template>
        </fo:table-row>
      </fo:table-header>
      <fo:table-body>
        <xsl:for-each select="$side/Players/TCNPlayer">
          <fo:table-row>
            <xsl:call-template name="cell">
              <xsl:with-param name="text" select="Number"/>
            </xsl:call-template>
            <fo:table-cell xsl:use-attribute-sets="cell">
              <fo:block text-align="start">
                <xsl:value-of select="PlayerSurname"/>
                <xsl:text> </xsl:text>
                <xsl:value-of select="PlayerName"/>
              </fo:block>
            </fo:table-cell>
            <xsl:call-template name="cell">
              <xsl:with-param name="text" select="TimeStr"/>
            </xsl:call-template>
            <xsl:call-template name="statistics">
              <xsl:with-param name="points" select="sum(Total_Points)"/>
            </xsl:call-template>
          </fo:table-row>
        </xsl:for-each>
        <xsl:for-each select="$side">
          <fo:table-row font-weight="bold" background-color="#E8EDF3">
            <xsl:call-template name="cell"/>
            <fo:table-cell xsl:use-attribute-sets="cell">
              <fo:block text-align="start">Team</fo:block>
            </fo:table-cell>
            <xsl:call-template name="cell">
              <xsl:with-param name="text" select="TimeStr"/>
            </xsl:call-template>
            <xsl:call-template name="statistics">
              <xsl:with-param name="points" select="sum(Points)"/>
            </xsl:call-template>
          </fo:table-row>
        </xsl:for-each>
      </fo:table-body>
    </fo:table>
    <fo:block color="#505050" space-before="2mm">
      <xsl:text>Team rebounds: </xsl:text>
      <xsl:value-of select="sum($side/Tot_TeamRebs)"/>
      <xsl:text> - Time-outs: </xsl:text>
      <xsl:value-of select="count($side/TimeOuts/TCNTimeOut)"/>
      <xsl:text> - Team fouls: </xsl:text>
      <xsl:value-of select="count($side/Fouls/TCNFoul)"/>
    </fo:block>
  </xsl:template>

  <!-- The counters of a player or a team, from Pts to Eval. -->
  <xsl:template name="statistics">
    <xsl:param name="points"/>
    <xsl:call-template name="cell">
      <xsl:with-param name="text" select="$points"/>
    </xsl:call-template>
    <xsl:call-template name="shots">
      <xsl:with-param name="made" select="sum(OK_T1)"/>
      <xsl:with-param name="missed" select="sum(KO_T1)"/>
    </xsl:call-template>
    <xsl:call-template name="shots">
      <xsl:with-param name="made" select="sum(OK_T2)"/>
      <xsl:with-param name="missed" select="sum(KO_T2)"/>
    </xsl:call-template>
    <xsl:call-template name="shots">
      <xsl:with-param name="made" select="sum(OK_T3)"/>
      <xsl:with-param name="missed" select="sum(KO_T3)"/>
    </xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(OK_OFF)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(OK_DEF)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(Total_Rebounds)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(OK_AST)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(OK_ST)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(OK_BS)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(KO_BA)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(KO_PF) + sum(KO_TF)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(OK_FA)"/></xsl:call-template>
    <xsl:call-template name="cell"><xsl:with-param name="text" select="sum(Score)"/></xsl:call-template>
  </xsl:template>

  <!-- Made shots of attempts: "3/5". -->
  <xsl:template name="shots">
    <xsl:param name="made"/>
    <xsl:param name="missed"/>
    <xsl:call-template name="cell">
      <xsl:with-param name="text" select="concat($made, '/', $made + $missed)"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="cell">
    <xsl:param name="text"/>
    <fo:table-cell xsl:use-attribute-sets="cell">
      <fo:block><xsl:value-of select="$text"/></fo:block>
    </fo:table-cell>
  </xsl:template>

  <!-- Header cells from a list of texts, each ended by "|". -->
  <xsl:template name="head">
    <xsl:param name="texts"/>
    <xsl:if test="contains($texts, '|')">
      <fo:table-cell xsl:use-attribute-sets="head-cell">
        <fo:block><xsl:value-of select="substring-before($texts, '|')"/></fo:block>
      </fo:table-cell>
      <xsl:call-template name="head">
        <xsl:with-param name="texts" select="substring-after($texts, '|')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
